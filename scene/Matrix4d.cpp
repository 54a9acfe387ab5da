/*
 * Affine matrix operations on the column-major storage: product, rotation transpose and rotation
 * scaling.
 */
#include "scene/Matrix4d.h"

Matrix4d Matrix4d::multiply(const Matrix4d& a, const Matrix4d& b)
{
    Matrix4d out;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 3; ++r) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k)
                sum += a.m[4 * k + r] * b.m[4 * c + k];
            // Only the translation column adds a's translation, because b's bottom row is taken as
            // (0, 0, 0, 1).
            if (c == 3)
                sum += a.m[12 + r];
            out.m[4 * c + r] = sum;
        }
    }
    // The bottom row is written exactly rather than computed.
    out.m[3] = out.m[7] = out.m[11] = 0.0;
    out.m[15] = 1.0;
    return out;
}

Matrix4d Matrix4d::transposedRotation() const
{
    Matrix4d out = *this;
    // Swaps only the upper-left 3 × 3 block, so the translation stays.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[4 * c + r] = m[4 * r + c];
    return out;
}

void Matrix4d::scaleRotation(double f)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m[4 * c + r] *= f;
}
