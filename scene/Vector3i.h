#pragma once
// An integer grid cell (i, j, k) on a body's cube-sphere surface grid.
#include <cstdint>

struct Vector3i {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;

    constexpr Vector3i() = default;
    constexpr Vector3i(std::int32_t x_, std::int32_t y_, std::int32_t z_)
        : x(x_)
        , y(y_)
        , z(z_)
    {
    }

    constexpr Vector3i operator+(const Vector3i& b) const { return {x + b.x, y + b.y, z + b.z}; }
    constexpr Vector3i operator-(const Vector3i& b) const { return {x - b.x, y - b.y, z - b.z}; }
    constexpr bool operator==(const Vector3i&) const = default;
};

// Steps between two cells along the grid's axes (the L1 distance), without
// overflow for any two cells.
constexpr std::int64_t cellDistance(const Vector3i& a, const Vector3i& b)
{
    const auto along = [](std::int32_t p, std::int32_t q) {
        const std::int64_t d = std::int64_t{p} - q;
        return d < 0 ? -d : d;
    };
    return along(a.x, b.x) + along(a.y, b.y) + along(a.z, b.z);
}
