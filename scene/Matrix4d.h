#pragma once
// A 4 x 4 double matrix in OpenGL's column-major layout: element (row r, column c)
// sits at index 4c + r, the translation at 12, 13, 14. It goes to OpenGL as is
// (glLoadMatrixd(m.data())), so no conversion to float ever loses the precision
// the frame conversions worked for.
//
// Every matrix the engine makes is affine (bottom row 0, 0, 0, 1); the product
// relies on that.
#include "scene/Vector3d.h"

#include <array>

class Matrix4d {
public:
    std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // The identity.
    constexpr Matrix4d() = default;
    // From 16 values in column-major order.
    explicit constexpr Matrix4d(const std::array<double, 16>& values)
        : m(values)
    {
    }

    static constexpr Matrix4d identity() { return Matrix4d(); }

    constexpr double& operator[](int i) { return m[i]; }
    constexpr double operator[](int i) const { return m[i]; }
    constexpr double& at(int row, int column) { return m[4 * column + row]; }
    constexpr double at(int row, int column) const { return m[4 * column + row]; }
    const double* data() const { return m.data(); }
    constexpr bool operator==(const Matrix4d&) const = default;

    // m * (p, 1), dropping the fourth component.
    constexpr Vector3d transformPoint(const Vector3d& p) const
    {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    // The rotation part alone applied to a direction.
    constexpr Vector3d transformVector(const Vector3d& v) const
    {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }

    // a * b for affine matrices: the upper 3 x 4 parts are multiplied as if both
    // bottom rows were (0, 0, 0, 1), and the result's bottom row is exactly that.
    static Matrix4d multiply(const Matrix4d& a, const Matrix4d& b);
    Matrix4d operator*(const Matrix4d& b) const { return multiply(*this, b); }

    // The same matrix with its 3 x 3 rotation part transposed and the rest kept.
    // For a pure rotation that is its inverse.
    Matrix4d transposedRotation() const;

    constexpr Vector3d translation() const { return {m[12], m[13], m[14]}; }
    constexpr void setTranslation(const Vector3d& t)
    {
        m[12] = t.x;
        m[13] = t.y;
        m[14] = t.z;
    }
    // Multiplies the nine rotation elements by f (uniform scale about the origin
    // of the local frame, applied before the translation).
    void scaleRotation(double f);
};
