#include "tools/databuilder/BlendMasks.h"

#include <cmath>

double blendWeight(int mask, int row, int column)
{
    // Distances (in vertex steps) to the four edges, in edge order.
    const int distance[4] = {row, 8 - column, 8 - row, column};
    // Each edge pulls the vertex towards its own value with a weight that grows
    // without bound at the edge itself, so edge vertices take their edge's value
    // exactly (a corner between a clear and a set edge lands half-way) and the
    // inside is an even mix.
    double coarse = 0.0, all = 0.0;
    for (int e = 0; e < 4; ++e) {
        const double d = distance[e];
        const double w = 1.0 / (d * d * d + 1e-6);
        all += w;
        if (!(mask & (1 << e)))
            coarse += w;
    }
    return coarse / all;
}

Picture makeBlendPicture(int mask)
{
    Picture p(9, 9, 1);
    for (int row = 0; row < 9; ++row)
        for (int column = 0; column < 9; ++column) {
            const double v = std::lround(blendWeight(mask, row, column) * 255.0);
            p.at(column, 8 - row)[0] = static_cast<std::uint8_t>(v);
        }
    return p;
}
