#pragma once
// Global height pictures for airless and dusty bodies: a fractal relief with a
// crater population laid over it. The population is made from a fixed seed,
// so the same call always gives the same craters and the same bytes.
#include "tools/databuilder/ImageFiles.h"

#include <cstdint>
#include <vector>

struct Crater {
    double longitude = 0.0; // degrees, -180 ... 180
    double latitude = 0.0; // degrees, -90 ... 90
    double radius = 0.0; // rim radius, metres along the surface
};

// A size-frequency distribution after the observed one: the number of craters
// wider than D falls as D^-slope between minRadius and maxRadius (a truncated
// power law), centres uniform over the sphere.
struct CraterPopulation {
    std::uint32_t seed = 1;
    int count = 0;
    double minRadius = 0.0; // metres
    double maxRadius = 0.0; // metres
    double slope = 2.0; // cumulative exponent: N(>D) ~ D^-slope
};

std::vector<Crater> makeCraters(const CraterPopulation& population);

// The shape of one crater relative to the ground around it, metres, at a
// distance from its centre (metres along the surface): a bowl below the
// ground, a raised rim at `radius`, an ejecta blanket falling off outside.
// `weathering` 0 is a fresh crater; towards 1 the bowl fills and the rim and
// ejecta wear down. Zero from four radii on.
double craterProfile(double distance, double radius, double weathering);

struct CraterWorld {
    double bodyRadius = 0.0; // metres
    double reliefHeight = 0.0; // the planet's HEIGHT: grey 0 is -reliefHeight, 128 the reference
    double fractalAmplitude = 0.0; // metres, of the relief the craters lie on
    std::uint32_t fractalSeed = 1;
    CraterPopulation craters;
    double weathering = 0.0;
    // Maria: where the colour map (if given) is darker than `mariaBrightness`
    // (0 ... 1), the ground sinks by up to `mariaDepth` metres, smoothly.
    const Picture* colourMap = nullptr;
    double mariaBrightness = 0.0;
    double mariaDepth = 0.0;
};

// The height picture, width × height, one channel, top row first, laid out as
// the engine samples a global height picture: column c at longitude
// -180 + c × 360 / width, the row counted from the bottom, r, at latitude
// -90 + r × 180 / height. Grey = 128 × (1 + h / reliefHeight), clamped.
Picture makeCraterHeightPicture(const CraterWorld& world, int width, int height);

// Value noise on the unit sphere, octaves halving in size, about -1 ... 1.
// Made from integer hashing alone, so the result is the same on every machine.
double sphereFractal(double x, double y, double z, int octaves, double baseFrequency, std::uint32_t seed);
