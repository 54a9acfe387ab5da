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

// Two numbers side by side, worked on together: the same operations on
// each as on one number, so the same results, in half the instructions.
using Pair = double __attribute__((vector_size(16)));

// Weights of the samples at −1, 0, 1 and 2 for a point a fraction t (0 … 1)
// of the way from sample 0 to sample 1. They sum to 1. T is double or Pair
// (two fractions at once).
template <class T> inline void weightsOf(T t, T w[4])
{
    const T t2 = t * t, t3 = t2 * t;
    w[0] = 0.5 * (-t3 + 2.0 * t2 - t);
    w[1] = 0.5 * (3.0 * t3 - 5.0 * t2 + 2.0);
    w[2] = 0.5 * (-3.0 * t3 + 4.0 * t2 + t);
    w[3] = 0.5 * (t3 - t2);
}

inline void weights(double t, double w[4])
{
    weightsOf(t, w);
}

// The blend of a 4 × 4 neighbourhood given by columns: columns[a][b] is row b
// (−1 … 2 around the point's cell) of column a, at fractions fu along the
// columns and fv along the rows. Each row sums its four columns in turn, then
// the rows are summed in turn; rows 0 and 1, 2 and 3 go side by side.
inline double blendColumns(const double (&columns)[4][4], double fu, double fv)
{
    Pair w[4];
    weightsOf(Pair{fu, fv}, w);
    Pair rows01 = {0.0, 0.0}, rows23 = {0.0, 0.0};
    for (int a = 0; a < 4; ++a) {
        const Pair wu = {w[a][0], w[a][0]};
        rows01 += wu * Pair{columns[a][0], columns[a][1]};
        rows23 += wu * Pair{columns[a][2], columns[a][3]};
    }
    double sum = 0.0;
    sum += w[0][1] * rows01[0];
    sum += w[1][1] * rows01[1];
    sum += w[2][1] * rows23[0];
    sum += w[3][1] * rows23[1];
    return sum;
}

// The same with the neighbourhood given by rows: m[row][column].
inline double blend(const double (&m)[4][4], double fu, double fv)
{
    double columns[4][4];
    for (int b = 0; b < 4; ++b)
        for (int a = 0; a < 4; ++a)
            columns[a][b] = m[b][a];
    return blendColumns(columns, fu, fv);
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
