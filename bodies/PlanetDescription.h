#pragma once
// What a PLANET element (and a STAR's or CLOUDS' planet part) says about the
// body itself and its children, read without a GL context and without opening
// any file: the first half of a planet's set-up. The second half
// (NyPlanet::readConfig) draws the defaults, loads and uploads the pictures,
// makes the children and builds the surface.
#include "objects/SurfaceKindReader.h"

#include <QDomElement>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct PlanetDescription {
    std::optional<std::string> name;
    // The kind TYPE names; none when it is missing or no kind a file may name.
    std::optional<std::int32_t> kind;
    // Checked: a refused RADIUS or HEIGHT has been warned about and replaced.
    double radius = 0.0;
    double reliefHeight = 0.0;
    double axisAngle = 0.0;
    // None when the key is missing: the body then draws a default.
    std::optional<double> orbit;
    std::optional<double> yearDuration;
    std::optional<double> dayDuration;
    // Detail pictures; empty: the shared procedural ones.
    std::string fineTextures[3];
    std::string centre = "none";
    // The colour map; none without a TEXTURE key.
    std::optional<std::string> colourMap;
    std::string heightfield;
    bool heightfieldComplete = true;
};

// Reads the element's own keys in the order a planet is set up, with the same
// warnings. `defaultRadius` stands for a missing (or refused) RADIUS.
PlanetDescription describePlanet(const QDomElement& element, double defaultRadius);

// A WATER element: the sea's colour (its last COLOR child).
struct WaterDescription {
    std::array<float, 3> colour{0.5f, 0.75f, 1.0f};
};

// A SKY element: the halo's day and dusk colours and the atmosphere's thickness.
struct SkyDescription {
    std::array<float, 3> dayColour{0.5f, 0.8f, 1.0f};
    std::array<float, 3> duskColour{1.0f, 0.3f, 0.0f};
    float range = 10000.0f;
};

// A CLOUDS element, read by the cloud layer itself once it exists: its own
// keys' defaults follow the layer, as any planet's do.
struct CloudsElement {
    QDomElement element;
};

// A DEM element: the area reader reads its keys next to the file they name.
struct AreaElement {
    QDomElement element;
};

// One child element a planet makes something of, in document order; the
// others are left out.
using PlanetChild = std::variant<WaterDescription, SkyDescription, CloudsElement, SurfaceKindDescription, AreaElement>;

// The children of a PLANET (STAR, CLOUDS) element in document order, with the
// warnings their keys give (a kind refused for a missing key is left out).
std::vector<PlanetChild> describePlanetChildren(const QDomElement& element);
