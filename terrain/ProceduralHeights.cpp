/*
 * Builds the height field by midpoint displacement on a grid grown to a power of two. Each pass
 * adds random offsets at the current spacing, fills each cell's edge midpoints and centre from its
 * corners, then halves the spacing. The grid is then cut to size and scaled.
 */
#include "terrain/ProceduralHeights.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

std::vector<float> proceduralHeights(int size, double reliefHeight)
{
    if (size < 1)
        return {};
    // a is the smallest power of two not below size, and passes is its base-two logarithm: size 5
    // gives a = 8 and three passes.
    int a = 1;
    int passes = 0;
    while (a < size) {
        a <<= 1;
        ++passes;
    }
    const int mask = a - 1;
    std::vector<float> field(static_cast<std::size_t>(a) * a, 0.0f);
    // Masking with a − 1 wraps coordinates, so x + b past the last column reads column 0.
    auto at = [&](int x, int y) -> float& { return field[static_cast<std::size_t>(y & mask) * a + (x & mask)]; };

    int b = a;
    int c = a;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < a; y += b)
            for (int x = 0; x < a; x += b)
                at(x, y) += static_cast<float>(std::rand() % (c + 1) - c / 2);
        const int f = b / 2;
        if (f > 0) {
            for (int y = 0; y < a; y += b) {
                for (int x = 0; x < a; x += b) {
                    const float s00 = at(x, y);
                    const float s10 = at(x + b, y);
                    const float s01 = at(x, y + b);
                    const float s11 = at(x + b, y + b);
                    at(x + f, y) = (s00 + s10) * 0.5f;
                    at(x, y + f) = (s00 + s01) * 0.5f;
                    // Each cell writes only its near edges and centre; its far edges are the near
                    // edges of the next cell.
                    at(x + f, y + f) = (s00 + s10 + s01 + s11) * 0.25f;
                }
            }
        }
        b = f;
        // The coarse shape gets the full amplitude; from the seventh pass on the
        // detail halves with every finer step.
        if (pass >= 5)
            c /= 2;
    }

    std::vector<float> result;
    if (a == size) {
        result = std::move(field);
    } else {
        result.resize(static_cast<std::size_t>(size) * size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                result[static_cast<std::size_t>(y) * size + x] = field[static_cast<std::size_t>(y) * a + x];
    }

    float largest = 0.0f;
    for (float v : result)
        largest = std::max(largest, std::fabs(v));
    // An all-zero field is left alone rather than divided by zero.
    if (largest > 0.0f) {
        for (float& v : result)
            v = static_cast<float>(v / largest * reliefHeight);
    }
    return result;
}
