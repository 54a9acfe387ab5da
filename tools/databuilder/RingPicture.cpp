#include "tools/databuilder/RingPicture.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;

struct Band {
    double from, to; // fraction of the band width, inner edge 0
    double red, green, blue;
    double alpha;
};

// Opacity above about 0.78 lets asteroids in (the placement wants the squared
// opacity at 0.6 or more): the dense ring and the outer ring, not the gaps.
constexpr Band kBands[] = {
    {0.000, 0.266, 150, 138, 120, 0.40}, // faint inner ring
    {0.266, 0.654, 228, 208, 172, 0.95}, // bright dense ring
    {0.654, 0.723, 60, 55, 50, 0.08}, // the dark division
    {0.723, 0.895, 205, 190, 162, 0.85}, // outer ring
    {0.895, 0.903, 60, 55, 50, 0.06}, // narrow gap
    {0.903, 0.948, 200, 184, 158, 0.80}, {0.948, 0.985, 60, 55, 50, 0.03}, // almost empty
    {0.985, 1.000, 210, 200, 185, 0.55}, // thin ring at the edge
};

const Band& bandAt(double t)
{
    for (const Band& b : kBands)
        if (t < b.to)
            return b;
    return kBands[std::size(kBands) - 1];
}

std::uint8_t byte(double v)
{
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

} // namespace

RingPixels makeRingPixels(int width, int height)
{
    RingPixels p;
    p.width = width;
    p.height = height;
    p.rgba.resize(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        // Top row is the outer edge.
        const double t = (height - 1 - y + 0.5) / height;
        const Band& band = bandAt(t);
        // Fine ringlets across the band, a few percent of brightness and opacity.
        const double ringlets = 0.06 * std::sin(t * 211.0) + 0.04 * std::sin(t * 577.0 + 1.3);
        for (int x = 0; x < width; ++x) {
            // A faint periodic ripple along the angle, whole waves only so
            // neighbouring segments join without a seam.
            const double ripple = 0.02 * std::sin(kTwoPi * 3.0 * x / width + t * 40.0);
            const double light = 1.0 + ringlets + ripple;
            std::uint8_t* out = &p.rgba[(std::size_t(y) * width + x) * 4];
            out[0] = byte(band.red * light);
            out[1] = byte(band.green * light);
            out[2] = byte(band.blue * light);
            out[3] = byte(255.0 * std::clamp(band.alpha * (1.0 + ringlets), 0.0, 1.0));
        }
    }
    return p;
}

Bytes encodeTga32(const RingPixels& picture)
{
    const int w = picture.width, h = picture.height;
    Bytes out;
    out.reserve(18 + std::size_t(w) * std::size_t(h) * 4);
    for (const std::uint8_t b : {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0})
        out.push_back(b);
    for (const std::uint8_t b : {std::uint8_t(w & 0xFF), std::uint8_t(w >> 8), std::uint8_t(h & 0xFF),
                                 std::uint8_t(h >> 8), std::uint8_t(32), std::uint8_t(8)})
        out.push_back(b);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = picture.at(x, y);
            for (const std::uint8_t b : {p[2], p[1], p[0], p[3]})
                out.push_back(b);
        }
    }
    return out;
}
