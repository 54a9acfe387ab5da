#pragma once
// An orientation in double precision. A scene object's quaternion q rotates
// vectors from the object's own frame into its parent's frame:
// v_parent = R(q) · v_own. Objects look along their own −z with +y up.
//
// Plain value: x, y, z, w in this order; the identity is (0, 0, 0, 1).
#include "scene/Matrix4d.h"
#include "scene/Vector3d.h"

class CDoubleQuaternion {
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;

    constexpr CDoubleQuaternion() = default;
    constexpr CDoubleQuaternion(double x_, double y_, double z_, double w_)
        : x(x_)
        , y(y_)
        , z(z_)
        , w(w_)
    {
    }

    static constexpr CDoubleQuaternion identity() { return {}; }

    // Rotation by angle (radians) about a unit axis.
    static CDoubleQuaternion fromAxisAngle(const Vector3d& axis, double angle);

    // Hamilton product p·q: applied to a vector, q acts first, then p.
    static CDoubleQuaternion multiply(const CDoubleQuaternion& p, const CDoubleQuaternion& q);
    CDoubleQuaternion operator*(const CDoubleQuaternion& q) const { return multiply(*this, q); }

    constexpr CDoubleQuaternion conjugate() const { return {-x, -y, -z, w}; }
    // Divides by multiplying each component with 1/s.
    constexpr CDoubleQuaternion operator/(double s) const
    {
        const double k = 1.0 / s;
        return {x * k, y * k, z * k, w * k};
    }
    constexpr CDoubleQuaternion& operator/=(double s) { return *this = *this / s; }
    constexpr double normSquared() const { return x * x + y * y + z * z + w * w; }
    // Scales to unit length in place; applied after every incremental rotation so
    // orientations never drift.
    void normalize();
    // The conjugate divided by the squared norm; for a unit quaternion the
    // opposite rotation.
    constexpr CDoubleQuaternion inverse() const { return conjugate() / normSquared(); }

    constexpr bool operator==(const CDoubleQuaternion&) const = default;

    // The images of the own frame's axes in the parent's frame.
    constexpr Vector3d axisX() const
    {
        return {1.0 - 2.0 * (y * y + z * z), 2.0 * (x * y + w * z), 2.0 * (x * z - w * y)};
    }
    constexpr Vector3d axisY() const
    {
        return {2.0 * (x * y - w * z), 1.0 - 2.0 * (x * x + z * z), 2.0 * (y * z + w * x)};
    }
    constexpr Vector3d axisZ() const
    {
        return {2.0 * (x * z + w * y), 2.0 * (y * z - w * x), 1.0 - 2.0 * (x * x + y * y)};
    }
    // The viewing direction (own −z) in the parent's frame.
    constexpr Vector3d backward() const { return -axisZ(); }

    // R(q)·v: a vector of the own frame in the parent's axes.
    constexpr Vector3d rotate(const Vector3d& v) const { return axisX() * v.x + axisY() * v.y + axisZ() * v.z; }

    // R(q) as a matrix with zero translation; columns are axisX, axisY, axisZ.
    Matrix4d toMatrix() const;
};

// Free forms of the same operations, for code that reads better that way.
inline CDoubleQuaternion multiply(const CDoubleQuaternion& p, const CDoubleQuaternion& q)
{
    return CDoubleQuaternion::multiply(p, q);
}
inline Vector3d axisX(const CDoubleQuaternion& q)
{
    return q.axisX();
}
inline Vector3d axisY(const CDoubleQuaternion& q)
{
    return q.axisY();
}
inline Vector3d axisZ(const CDoubleQuaternion& q)
{
    return q.axisZ();
}
inline Vector3d backward(const CDoubleQuaternion& q)
{
    return q.backward();
}
