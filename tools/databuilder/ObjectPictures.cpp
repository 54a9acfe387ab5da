#include "tools/databuilder/ObjectPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A fixed pseudo-random value in [0, 1) per integer point: the pictures must
// come out the same on every run and every machine.
double hash01(std::uint32_t x, std::uint32_t y, std::uint32_t salt)
{
    std::uint32_t h = x * 374761393u + y * 668265263u + salt * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xffffffu) / 16777216.0;
}

// Smooth value noise that repeats every `period` cells horizontally.
double valueNoise(double x, double y, int period, std::uint32_t salt)
{
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    auto at = [&](int i, int j) {
        const int wrapped = ((i % period) + period) % period;
        return hash01(static_cast<std::uint32_t>(wrapped), static_cast<std::uint32_t>(j), salt);
    };
    const double a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const double b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

std::uint8_t channel(double v)
{
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

void put(Picture& p, int x, int y, double r, double g, double b)
{
    if (x >= 0 && y >= 0 && x < p.width && y < p.height)
        p.set(x, y, channel(r), channel(g), channel(b));
}

void fill(Picture& p, const std::uint8_t (&rgb)[3])
{
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.set(x, y, rgb[0], rgb[1], rgb[2]);
}

void keyCorner(Picture& p, const std::uint8_t (&rgb)[3])
{
    p.set(0, p.height - 1, rgb[0], rgb[1], rgb[2]);
}

// A filled disc with a colour that varies by position (leaves, needles).
template <class Colour> void disc(Picture& p, double cx, double cy, double r, Colour colour)
{
    for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r) + 1; ++y)
        for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r) + 1; ++x)
            if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) {
                const auto [cr, cg, cb] = colour(x, y);
                put(p, x, y, cr, cg, cb);
            }
}

} // namespace

Picture makeFacadePicture(int size)
{
    Picture p(size, size, 3);
    const double m = size / 5.0; // pixels per metre
    // Plaster with a little grain and weathering towards the bottom.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double grain = hash01(x, y, 1) * 14.0 - 7.0;
            const double stain = valueNoise(x / 9.0, y / 9.0, size / 9 + 1, 2) * 16.0;
            put(p, x, y, 208 + grain - stain, 194 + grain - stain, 168 + grain - stain);
        }
    }
    // The storey slab shows as a band along the bottom (the floor line).
    for (int y = size - static_cast<int>(0.18 * m); y < size; ++y)
        for (int x = 0; x < size; ++x)
            put(p, x, y, 150 + hash01(x, y, 3) * 10, 140 + hash01(x, y, 3) * 10, 128 + hash01(x, y, 3) * 10);

    // One window per bay: 2.6 m wide, from 0.9 m to 3.9 m above the floor,
    // with a frame and a cross of mullions. The glass is the key colour.
    const int left = static_cast<int>(std::lround(size / 2.0 - 1.3 * m));
    const int right = static_cast<int>(std::lround(size / 2.0 + 1.3 * m));
    const int top = size - 1 - static_cast<int>(std::lround(3.9 * m));
    const int bottom = size - 1 - static_cast<int>(std::lround(0.9 * m));
    const int frame = std::max(2, size / 40);
    for (int y = top - frame; y <= bottom + frame; ++y) {
        for (int x = left - frame; x <= right + frame; ++x) {
            const bool glass = x > left && x < right && y > top && y < bottom;
            const bool mullion =
                std::abs(x - size / 2) < frame / 2 + 1 || std::abs(y - (top + bottom) / 2) < frame / 2 + 1;
            if (glass && !mullion)
                p.set(x, y, kWindowKey[0], kWindowKey[1], kWindowKey[2]);
            else
                put(p, x, y, 96, 84, 72);
        }
    }
    // The sill.
    for (int y = bottom + frame + 1; y <= bottom + 2 * frame; ++y)
        for (int x = left - 2 * frame; x <= right + 2 * frame; ++x)
            put(p, x, y, 178, 172, 160);

    keyCorner(p, kWindowKey);
    return p;
}

Picture makeGrassPicture(int size)
{
    Picture p(size, size, 3);
    fill(p, kPlantKey);
    // Blades rise from a narrow base and bend outwards; pale, so the ground
    // colour they are drawn in shows.
    const int blades = 23;
    for (int b = 0; b < blades; ++b) {
        const double lean = (hash01(b, 0, 11) - 0.5) * 2.2;
        const double height = size * (0.45 + 0.5 * hash01(b, 1, 11));
        const double base = size / 2.0 + (hash01(b, 2, 11) - 0.5) * size * 0.45;
        const double shade = 200 + 55 * hash01(b, 3, 11);
        const int steps = static_cast<int>(height);
        for (int s = 0; s < steps; ++s) {
            const double t = double(s) / steps;
            const double x = base + lean * t * t * size * 0.35;
            const double y = size - 1 - s;
            const double half = 0.9 * (1.0 - t) + 0.3;
            for (int dx = static_cast<int>(std::floor(x - half)); dx <= static_cast<int>(std::ceil(x + half)); ++dx)
                put(p, dx, static_cast<int>(y), shade * 0.85, shade, shade * 0.75);
        }
    }
    keyCorner(p, kPlantKey);
    return p;
}

Picture makeBushPicture(int size)
{
    Picture p(size, size, 3);
    fill(p, kPlantKey);
    // A short trunk, then clumps of leaves, darker inside and below.
    for (int y = size - static_cast<int>(size * 0.2); y < size; ++y)
        for (int x = size / 2 - 2; x <= size / 2 + 1; ++x)
            put(p, x, y, 92, 64, 38);
    const int clumps = 16;
    for (int c = 0; c < clumps; ++c) {
        const double angle = hash01(c, 0, 21) * 2 * kPi;
        const double reach = std::sqrt(hash01(c, 1, 21)) * size * 0.28;
        const double cx = size / 2.0 + std::cos(angle) * reach;
        const double cy = size * 0.52 + std::sin(angle) * reach * 0.8;
        const double r = size * (0.12 + 0.08 * hash01(c, 2, 21));
        disc(p, cx, cy, r, [&](int x, int y) {
            const double light = 0.75 + 0.35 * (1.0 - double(y) / size) + 0.25 * (hash01(x, y, 22) - 0.5);
            return std::tuple{70 * light, 140 * light, 45 * light};
        });
    }
    keyCorner(p, kPlantKey);
    return p;
}

Picture makeConiferPicture(int width)
{
    const int height = 2 * width;
    Picture p(width, height, 3);
    fill(p, kPlantKey);
    const double cx = width / 2.0;
    // Trunk.
    for (int y = height - static_cast<int>(height * 0.15); y < height; ++y)
        for (int x = static_cast<int>(cx) - 2; x <= static_cast<int>(cx) + 1; ++x)
            put(p, x, y, 84, 56, 34);
    // Tiers of needles: triangles that narrow towards the top, each with a
    // ragged lower edge.
    const int tiers = 5;
    for (int t = 0; t < tiers; ++t) {
        const double bottom = height * (0.88 - 0.16 * t);
        const double top = bottom - height * 0.3;
        const double halfWidth = width * (0.46 - 0.07 * t);
        for (int y = static_cast<int>(top); y <= static_cast<int>(bottom); ++y) {
            const double f = (y - top) / (bottom - top);
            const double w = halfWidth * f;
            for (int x = static_cast<int>(cx - w); x <= static_cast<int>(cx + w); ++x) {
                if (f > 0.85 && hash01(x, y, 31) < 0.4)
                    continue;
                const double light = 0.7 + 0.3 * (x - cx + w) / (2 * w + 1) + 0.2 * (hash01(x, y, 32) - 0.5);
                put(p, x, y, 40 * light, 105 * light, 55 * light);
            }
        }
    }
    keyCorner(p, kPlantKey);
    return p;
}

Picture makeRockPicture(int width, int height)
{
    Picture p(width, height, 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double v = 0.0, amplitude = 1.0, total = 0.0;
            for (int octave = 0; octave < 5; ++octave) {
                const int cells = 8 << octave;
                v += amplitude * valueNoise(double(x) * cells / width, double(y) * cells / width, cells, 40 + octave);
                total += amplitude;
                amplitude *= 0.55;
            }
            v /= total;
            const double lichen = valueNoise(double(x) * 12 / width, double(y) * 12 / width, 12, 50);
            // Light enough that the rock, tinted by the ground colour and
            // lit from the side, still reads as stone and not as a hole.
            const double contrast = std::clamp((v - 0.5) * 1.8 + 0.5, 0.0, 1.0);
            double r = 135 + 110 * contrast, g = 130 + 104 * contrast, b = 120 + 96 * contrast;
            // A few faint patches of lichen.
            const double patch = std::clamp((lichen - 0.7) / 0.15, 0.0, 1.0);
            r += 6 * patch;
            g += 16 * patch;
            put(p, x, y, r, g, b);
        }
    }
    keyCorner(p, kRockKey);
    return p;
}

std::vector<ObjectPicture> makeObjectPictures()
{
    return {
        {"Textures/facade.bmp", makeFacadePicture()},   {"Textures/plant_grass.bmp", makeGrassPicture()},
        {"Textures/plant_bush.bmp", makeBushPicture()}, {"Textures/plant_conifer.bmp", makeConiferPicture()},
        {"Textures/rock.bmp", makeRockPicture()},
    };
}
