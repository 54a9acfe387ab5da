#pragma once
// A position or direction in double precision. Scene coordinates span light-hours
// and millimetres at once, so nothing here ever drops to float.
//
// Plain value: three doubles in the order x, y, z, no virtuals, bitwise copies.
#include <cmath>

struct Vector3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr Vector3d() = default;
    constexpr Vector3d(double x_, double y_, double z_)
        : x(x_)
        , y(y_)
        , z(z_)
    {
    }

    constexpr Vector3d operator-() const { return {-x, -y, -z}; }
    constexpr Vector3d operator+(const Vector3d& b) const { return {x + b.x, y + b.y, z + b.z}; }
    constexpr Vector3d operator-(const Vector3d& b) const { return {x - b.x, y - b.y, z - b.z}; }
    constexpr Vector3d operator*(double s) const { return {x * s, y * s, z * s}; }
    // Division multiplies by the reciprocal: one division instead of three, and the
    // same rounding everywhere a vector is scaled down.
    constexpr Vector3d operator/(double s) const { return *this * (1.0 / s); }

    constexpr Vector3d& operator+=(const Vector3d& b)
    {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    constexpr Vector3d& operator-=(const Vector3d& b)
    {
        x -= b.x;
        y -= b.y;
        z -= b.z;
        return *this;
    }
    constexpr Vector3d& operator*=(double s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vector3d& operator/=(double s) { return *this *= (1.0 / s); }

    constexpr bool operator==(const Vector3d&) const = default;

    constexpr double dot(const Vector3d& b) const { return x * b.x + y * b.y + z * b.z; }
    constexpr Vector3d cross(const Vector3d& b) const
    {
        return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x};
    }
    constexpr double lengthSquared() const { return x * x + y * y + z * z; }
    double length() const { return std::sqrt(lengthSquared()); }

    // Unit vector in the same direction. A zero vector stays zero instead of turning
    // into NaNs that would poison every matrix built from it afterwards.
    Vector3d normalized() const
    {
        const double len = length();
        return len > 0.0 ? *this * (1.0 / len) : *this;
    }
    Vector3d& normalize() { return *this = normalized(); }
};

constexpr Vector3d operator*(double s, const Vector3d& v)
{
    return v * s;
}
constexpr double dot(const Vector3d& a, const Vector3d& b)
{
    return a.dot(b);
}
constexpr Vector3d cross(const Vector3d& a, const Vector3d& b)
{
    return a.cross(b);
}
