/*
 * Holds the quaternion operations that are not inline: rotation from axis and angle, the Hamilton
 * product, in-place normalisation and conversion to a rotation matrix.
 */
#include "scene/CDoubleQuaternion.h"

#include <cmath>

CDoubleQuaternion CDoubleQuaternion::fromAxisAngle(const Vector3d& axis, double angle)
{
    // Uses the half angle. For angle π about (0, 0, 1), sin is 1 and cos is 0, which gives (0, 0,
    // 1, 0).
    const double s = std::sin(angle * 0.5);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5)};
}

CDoubleQuaternion CDoubleQuaternion::multiply(const CDoubleQuaternion& p, const CDoubleQuaternion& q)
{
    // Eight multiplications instead of sixteen; equal to the textbook Hamilton
    // product up to rounding.
    const double A = (p.w + p.x) * (q.w + q.x);
    const double B = (p.z - p.y) * (q.y - q.z);
    const double C = (p.w - p.x) * (q.y + q.z);
    const double D = (p.y + p.z) * (q.w - q.x);
    const double E = (p.x + p.z) * (q.x + q.y);
    const double F = (p.x - p.z) * (q.x - q.y);
    const double G = (p.w + p.y) * (q.w - q.z);
    const double H = (p.w - p.y) * (q.w + q.z);
    CDoubleQuaternion r;
    // The eight products are recombined into each component, halving the sums of E, F, G and H.
    r.w = B + (-E - F + G + H) * 0.5;
    r.x = A - (E + F + G + H) * 0.5;
    r.y = C + (E - F + G - H) * 0.5;
    r.z = D + (E - F - G + H) * 0.5;
    return r;
}

void CDoubleQuaternion::normalize()
{
    const double len = std::sqrt(normSquared());
    x /= len;
    y /= len;
    z /= len;
    w /= len;
}

Matrix4d CDoubleQuaternion::toMatrix() const
{
    const Vector3d ax = axisX();
    const Vector3d ay = axisY();
    const Vector3d az = axisZ();
    // Each group of four is one column, so the columns are axisX, axisY and axisZ, with zero
    // translation and 1 in the corner.
    return Matrix4d({ax.x, ax.y, ax.z, 0.0, ay.x, ay.y, ay.z, 0.0, az.x, az.y, az.z, 0.0, 0.0, 0.0, 0.0, 1.0});
}
