#pragma once
// What a RING element says, read without a GL context and without opening any
// file: the first half of a ring's set-up. The second half (NyRing::readConfig)
// shapes the band, loads and uploads its pictures, builds the segment roots and
// makes the asteroid kinds.
#include "objects/SurfaceKindReader.h"

#include <QDomElement>

#include <optional>
#include <string>
#include <vector>

struct RingDescription {
    std::optional<std::string> name;
    double dayDuration = 0.0;
    // Whether RMIN, RMAX and HEIGHT were usable; when not (after a warning)
    // nothing below was read and the ring is left unbuilt.
    bool valid = false;
    double innerRadius = 0.0;
    double outerRadius = 0.0;
    double reliefHeight = 0.0;
    double axisAngle = 0.0;
    // Colour and detail pictures; empty: procedural ones.
    std::string ringTexture;
    std::string fineTexture;
    // The ASTEROID children in document order (one missing a key is left out).
    std::vector<SurfaceKindDescription> kinds;
    std::string centre = "none";
};

// Reads the element's keys in the order a ring is set up, with the same
// warnings; `unnamed` names a ring without NAME in them.
RingDescription describeRing(const QDomElement& element, const std::string& unnamed);
