#pragma once
// What a PLANET element (and a STAR's or CLOUDS' planet part) says about the
// body itself, read without a GL context and without opening any file: the
// first half of a planet's set-up. The second half (NyPlanet::readConfig)
// draws the defaults, loads and uploads the pictures, reads the child
// elements and builds the surface.
#include <QDomElement>

#include <cstdint>
#include <optional>
#include <string>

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
