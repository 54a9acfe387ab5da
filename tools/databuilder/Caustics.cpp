#include "tools/databuilder/Caustics.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Wave {
    int kx, ky; // periods across the picture
    int cycles; // cycles over the whole animation (sign: direction)
    double amplitude;
    double phase;
};

// Directions spread around the circle so that no grain dominates.
constexpr Wave kWaves[] = {
    {3, 1, 1, 1.00, 0.3},  {-1, 3, -1, 0.90, 1.7}, {2, -3, 1, 0.60, 4.1},  {-4, -1, 1, 0.50, 2.2},
    {5, 3, -1, 0.35, 5.0}, {-3, 5, 2, 0.30, 0.9},  {6, -5, -2, 0.20, 3.3}, {1, 7, 1, 0.15, 5.9},
};

constexpr double kTwoPi = 6.283185307179586;
constexpr int kRaysPerSide = 2; // rays per pixel along each axis
constexpr double kFocus = 48.0; // refraction strength: how far rays bend, in pixels per unit slope

} // namespace

Picture makeCausticFrame(int frame, int frames, int size)
{
    const int n = size * kRaysPerSide;
    const double time = static_cast<double>(frame) / frames;
    std::vector<double> light(std::size_t(size) * size, 0.0);

    // The wave slope is a sum of sin(ax + by + c) terms; splitting each into
    // per-column and per-row tables keeps the inner loop free of trigonometry.
    struct Tables {
        std::vector<double> sx, cx, sy, cy;
        double gx, gy;
    };
    std::vector<Tables> tables;
    for (const Wave& w : kWaves) {
        Tables t;
        t.sx.resize(n);
        t.cx.resize(n);
        t.sy.resize(n);
        t.cy.resize(n);
        const double phase = w.phase + kTwoPi * w.cycles * time;
        for (int i = 0; i < n; ++i) {
            const double u = (i + 0.5) / kRaysPerSide / size;
            const double a = kTwoPi * w.kx * u + phase;
            const double b = kTwoPi * w.ky * u;
            t.sx[i] = std::sin(a);
            t.cx[i] = std::cos(a);
            t.sy[i] = std::sin(b);
            t.cy[i] = std::cos(b);
        }
        // d/dx of amplitude * cos(...) per pixel, times the focus.
        t.gx = -w.amplitude * kTwoPi * w.kx / size * kFocus;
        t.gy = -w.amplitude * kTwoPi * w.ky / size * kFocus;
        tables.push_back(std::move(t));
    }

    const double weight = 1.0 / (kRaysPerSide * kRaysPerSide);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            double dx = 0.0, dy = 0.0;
            for (const Tables& t : tables) {
                const double s = t.sx[i] * t.cy[j] + t.cx[i] * t.sy[j];
                dx += t.gx * s;
                dy += t.gy * s;
            }
            // Where the ray lands, wrapped onto the tile, spread bilinearly.
            double x = (i + 0.5) / kRaysPerSide + dx - 0.5;
            double y = (j + 0.5) / kRaysPerSide + dy - 0.5;
            x -= std::floor(x / size) * size;
            y -= std::floor(y / size) * size;
            const int x0 = static_cast<int>(x) % size, y0 = static_cast<int>(y) % size;
            const int x1 = (x0 + 1) % size, y1 = (y0 + 1) % size;
            const double fx = x - std::floor(x), fy = y - std::floor(y);
            light[std::size_t(y0) * size + x0] += weight * (1 - fx) * (1 - fy);
            light[std::size_t(y0) * size + x1] += weight * fx * (1 - fy);
            light[std::size_t(y1) * size + x0] += weight * (1 - fx) * fy;
            light[std::size_t(y1) * size + x1] += weight * fx * fy;
        }
    }

    // A light 3 x 3 blur hides the ray grid; then the mean (1.0) maps to a
    // dim base and the focused lines to full brightness.
    Picture out(size, size, 1);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double sum = 0.0;
            for (int v = -1; v <= 1; ++v)
                for (int u = -1; u <= 1; ++u) {
                    const int k = (2 - std::abs(u)) * (2 - std::abs(v));
                    sum += k * light[std::size_t((y + v + size) % size) * size + (x + u + size) % size];
                }
            const double intensity = sum / 16.0;
            const double value = 0.16 + 0.36 * std::pow(intensity, 1.6);
            out.at(x, y)[0] = static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
        }
    return out;
}
