#pragma once
// A global relief grid in geographic coordinates (metres on a regular
// longitude-latitude lattice, north row first), and the Earth's height picture
// made from it in the layout the engine samples.
#include "tools/databuilder/ImageFiles.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct ReliefGrid {
    int columns = 0;
    int rows = 0;
    double west = 0.0; // longitude of column 0, degrees
    double north = 0.0; // latitude of row 0, degrees
    double spacing = 0.0; // degrees between neighbouring samples, both ways
    std::vector<std::int16_t> samples; // row by row, north row first

    double sample(int column, int row) const { return samples[std::size_t(row) * columns + column]; }
    // Whether the columns go once around the globe, so longitudes wrap.
    bool wrapsAround() const;
    // Bilinear height at a longitude and latitude (degrees). Longitudes wrap
    // on a grid that goes around the globe; positions beyond the first or last
    // row or column take the edge value.
    double at(double longitude, double latitude) const;
};

// Reads a raw little-endian 16-bit grid of the given size (as GDAL writes it
// with -of ENVI -ot Int16). False, with the reason in *error, when the file is
// missing or not exactly that size.
bool readInt16Grid(const std::filesystem::path& path, ReliefGrid& grid, std::string* error);

// Grey level of a height for a global height picture: 128 is sea level, and
// each step is reliefHeight / 128 metres, clamped to 0 … 255. Land never
// rounds down to sea level nor sea floor up to it, so the coast stays where
// the relief has it (a surface at exactly 0 counts as sea).
std::uint8_t heightToGrey(double metres, double reliefHeight);

// The height picture of a whole planet, width × height, one channel, top row
// first. The engine samples column c at longitude -180 + c * 360 / width and
// the picture row counted from the bottom, r, at latitude -90 + r * 180 /
// height; every pixel holds the relief at exactly that point.
Picture makeGlobalHeightPicture(const ReliefGrid& relief, int width, int height, double reliefHeight);
