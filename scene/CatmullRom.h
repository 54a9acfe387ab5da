#pragma once
// Catmull-Rom interpolation between the samples of a grid: the curve passes
// through every sample with a continuous slope. Heights blended with
// smoothstep weights pass through the samples too, but flat, so every sample
// becomes a little terrace and a mountain range a field of dunes one sample
// apart; pictures blended bilinearly show a crease along every texel edge
// once a steep curve (a cloud's alpha) sharpens them. Terrain areas, global
// height pictures and the data builder's resampling share this one blend.
#include <cmath>

namespace catmull_rom {

// Weights of the samples at −1, 0, 1 and 2 for a point a fraction t (0 … 1)
// of the way from sample 0 to sample 1. They sum to 1.
inline void weights(double t, double w[4])
{
    const double t2 = t * t, t3 = t2 * t;
    w[0] = 0.5 * (-t3 + 2.0 * t2 - t);
    w[1] = 0.5 * (3.0 * t3 - 5.0 * t2 + 2.0);
    w[2] = 0.5 * (-3.0 * t3 + 4.0 * t2 + t);
    w[3] = 0.5 * (t3 - t2);
}

// The blend of a 4 × 4 neighbourhood m[row][column] (rows and columns −1 … 2
// around the point's cell) at fractions fu along the columns, fv along the rows.
inline double blend(const double (&m)[4][4], double fu, double fv)
{
    double wu[4], wv[4];
    weights(fu, wu);
    weights(fv, wv);
    double sum = 0.0;
    for (int b = 0; b < 4; ++b) {
        double row = 0.0;
        for (int a = 0; a < 4; ++a)
            row += wu[a] * m[b][a];
        sum += wv[b] * row;
    }
    return sum;
}

// The grid blended at column u, row v (sample (c, r) at u = c, v = r), each
// sample read through `sample(column, row)` with whole-number indices that may
// lie outside the grid: the caller wraps or clamps them.
template <class Sample> double at(double u, double v, Sample&& sample)
{
    const double fu0 = std::floor(u), fv0 = std::floor(v);
    const long long u0 = static_cast<long long>(fu0), v0 = static_cast<long long>(fv0);
    double m[4][4];
    for (int b = 0; b < 4; ++b)
        for (int a = 0; a < 4; ++a)
            m[b][a] = sample(u0 - 1 + a, v0 - 1 + b);
    return blend(m, u - fu0, v - fv0);
}

} // namespace catmull_rom
