/*
 * Samples a longitude-latitude relief grid bilinearly, loads it from a raw 16-bit file, and
 * renders it as a one-channel global height picture. readInt16Grid fills samples for a grid whose
 * size fields are already set. at then reads those samples. makeGlobalHeightPicture calls at once
 * per pixel and passes the result through heightToGrey.
 */
#include "tools/databuilder/ReliefGrid.h"

#include <algorithm>
#include <cmath>

bool ReliefGrid::wrapsAround() const
{
    // ETOPO5's 4320 columns at 1/12 degree span exactly 360 degrees, so that grid wraps.
    return columns > 1 && std::fabs(columns * spacing - 360.0) < spacing * 0.5;
}

double ReliefGrid::at(double longitude, double latitude) const
{
    // An unloaded or wrongly sized grid gives 0 instead of reading out of range.
    if (columns <= 0 || rows <= 0 || samples.size() != std::size_t(columns) * rows)
        return 0.0;
    double x = (longitude - west) / spacing;
    const double y = std::clamp((north - latitude) / spacing, 0.0, double(rows - 1));
    const bool wrap = wrapsAround();
    if (wrap) {
        x = std::fmod(x, double(columns));
        if (x < 0.0)
            x += columns;
    } else {
        x = std::clamp(x, 0.0, double(columns - 1));
    }
    // The min covers an x equal to columns, which adding columns to a tiny negative fmod remainder
    // can produce.
    const int x0 = std::min(static_cast<int>(x), columns - 1);
    const int y0 = std::min(static_cast<int>(y), rows - 1);
    const int x1 = wrap ? (x0 + 1) % columns : std::min(x0 + 1, columns - 1);
    const int y1 = std::min(y0 + 1, rows - 1);
    const double fx = x - x0, fy = y - y0;
    return (1 - fx) * (1 - fy) * sample(x0, y0) + fx * (1 - fy) * sample(x1, y0) + (1 - fx) * fy * sample(x0, y1) +
        fx * fy * sample(x1, y1);
}

bool readInt16Grid(const std::filesystem::path& path, ReliefGrid& grid, std::string* error)
{
    const Bytes bytes = readFileBytes(path);
    const std::size_t expected = std::size_t(grid.columns) * std::size_t(grid.rows) * 2;
    if (bytes.size() != expected || expected == 0) {
        if (error)
            *error = path.string() + " holds " + std::to_string(bytes.size()) + " bytes, not the " +
                std::to_string(expected) + " of a " + std::to_string(grid.columns) + " x " + std::to_string(grid.rows) +
                " grid";
        return false;
    }
    grid.samples.resize(expected / 2);
    for (std::size_t i = 0; i < grid.samples.size(); ++i)
        grid.samples[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return true;
}

std::uint8_t heightToGrey(double metres, double reliefHeight)
{
    if (!(reliefHeight > 0.0) || !std::isfinite(metres))
        return 128;
    // With reliefHeight 8000, 4000 m gives 128 + 64 = 192. 20 m gives 128.32, which rounds to 128
    // and is then lifted to 129 below.
    const double grey = std::clamp(std::round(128.0 + metres / reliefHeight * 128.0), 0.0, 255.0);
    if (metres > 0.0)
        return static_cast<std::uint8_t>(std::max(grey, 129.0));
    if (metres < 0.0)
        return static_cast<std::uint8_t>(std::min(grey, 127.0));
    return 128;
}

Picture makeGlobalHeightPicture(const ReliefGrid& relief, int width, int height, double reliefHeight)
{
    Picture picture(width, height, 1);
    for (int y = 0; y < height; ++y) {
        const int fromBottom = height - 1 - y;
        const double latitude = -90.0 + fromBottom * 180.0 / height;
        for (int x = 0; x < width; ++x) {
            const double longitude = -180.0 + x * 360.0 / width;
            picture.at(x, y)[0] = heightToGrey(relief.at(longitude, latitude), reliefHeight);
        }
    }
    return picture;
}
