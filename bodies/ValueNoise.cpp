#include "bodies/ValueNoise.h"

#include "scene/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {
constexpr double kWrap = 4294967296.0; // 2^32
}

void ValueNoise::initNoise(int dimensionCount, unsigned seed)
{
    dimensions = std::min(dimensionCount, 4);
    std::srand(seed);
    for (std::size_t i = 0; i < 256; ++i)
        permutation[i] = static_cast<std::uint8_t>(i);
    // 256/32767: a draw of the 15-bit generator scaled onto the table; only
    // the very top value lands on 256 and is pulled back to the last entry.
    for (int n = 0; n < 10000; ++n) {
        const int a = std::min(static_cast<int>(random15() * 0.007812738425855281), 255);
        const int b = std::min(static_cast<int>(random15() * 0.007812738425855281), 255);
        std::swap(permutation[a], permutation[b]);
    }
}

double ValueNoise::latticeValue(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) const
{
    const auto P = [this](std::uint32_t x) -> std::uint32_t { return permutation[x & 0xFFu]; };
    std::uint32_t h = permutation[0];
    while (a != 0 || b != 0 || c != 0 || d != 0) {
        h += P(P(P(P(d) + c) + b) + a);
        a >>= 8;
        b >>= 8;
        c >>= 8;
        d >>= 8;
    }
    return static_cast<double>(h & 0xFFu) * 2.0 / 256.0 - 1.0;
}

double ValueNoise::noiseAt(const double* coordinates) const
{
    const int n = std::clamp(dimensions, 0, 4);
    std::uint32_t base[4] = {0, 0, 0, 0};
    double weight[4] = {0.0, 0.0, 0.0, 0.0};
    for (int m = 0; m < n; ++m) {
        double x = coordinates[m];
        x -= std::trunc(x / kWrap) * kWrap;
        if (x < 0.0)
            x += kWrap;
        // A tiny negative value wraps to exactly 2^32 in double precision,
        // which is lattice point 0 again.
        if (!(x < kWrap))
            x = 0.0;
        base[m] = static_cast<std::uint32_t>(x);
        const double t = x - static_cast<double>(base[m]);
        weight[m] = t * t * (3.0 - 2.0 * t);
    }

    // At integer coordinates (how bodies ask) every weight is zero: the
    // answer is the cell's own lattice value.
    if (weight[0] == 0.0 && weight[1] == 0.0 && weight[2] == 0.0 && weight[3] == 0.0)
        return std::clamp(latticeValue(base[0], base[1], base[2], base[3]), -0.99999, 0.99999);

    // Multilinear blend over the 2^n corners; corners of zero weight add nothing.
    double sum = 0.0;
    for (int corner = 0; corner < (1 << n); ++corner) {
        double w = 1.0;
        std::uint32_t p[4] = {0, 0, 0, 0};
        for (int m = 0; m < n; ++m) {
            const bool upper = (corner >> m) & 1;
            w *= upper ? weight[m] : 1.0 - weight[m];
            p[m] = upper ? base[m] + 1u : base[m];
        }
        if (w == 0.0)
            continue;
        sum += w * latticeValue(p[0], p[1], p[2], p[3]);
    }
    return std::clamp(sum, -0.99999, 0.99999);
}

double ValueNoise::noiseAtCell(std::int32_t x, std::int32_t y, std::int32_t z) const
{
    // Coordinates past `dimensions` are not read (a lattice coordinate of 0).
    const int n = std::clamp(dimensions, 0, 3);
    std::uint32_t a = n > 0 ? static_cast<std::uint32_t>(x) : 0u;
    std::uint32_t b = n > 1 ? static_cast<std::uint32_t>(y) : 0u;
    std::uint32_t c = n > 2 ? static_cast<std::uint32_t>(z) : 0u;
    // latticeValue(a, b, c, 0), with the fourth coordinate's lookup done once:
    // every byte of it is 0.
    const auto P = [this](std::uint32_t v) -> std::uint32_t { return permutation[v & 0xFFu]; };
    const std::uint32_t p0 = permutation[0];
    std::uint32_t h = p0;
    while ((a | b | c) != 0) {
        h += P(P(P(p0 + c) + b) + a);
        a >>= 8;
        b >>= 8;
        c >>= 8;
    }
    return std::clamp(static_cast<double>(h & 0xFFu) * 2.0 / 256.0 - 1.0, -0.99999, 0.99999);
}
