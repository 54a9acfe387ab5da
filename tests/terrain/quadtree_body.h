#pragma once
// A small sphere body for quadtree tests: the cell mapping of a planet, and a
// relief that depends only on the cell, the level and the base height, so a
// patch built twice comes out the same and a wrong inheritance shows.
#include "bodies/LODObject.h"
#include "terrain/CubeFace.h"
#include "terrain/NyQuadtree.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

class QuadtreeTestBody : public LODObject {
public:
    double radius = 100000.0;

    explicit QuadtreeTestBody(std::int32_t resolution = 1 << 16)
    {
        faceResolution = resolution;
        reliefHeight = 500.0;
        reliefLevel = 13;
        heightfieldSize = 256;
        heightfieldLevel = 3 + 16 - 8; // 11
        boundingRadius = radius + 2 * reliefHeight;
    }

    void readConfig(const QDomElement&) override { }

    SurfaceCell positionToCell(double x, double y, double z) const override
    {
        const double d = faceResolution / 2;
        const double m = std::max({std::fabs(x), std::fabs(y), std::fabs(z)});
        SurfaceCell out;
        out.altitude = std::sqrt(x * x + y * y + z * z) - radius;
        const double s = d / m;
        out.cell = {static_cast<std::int32_t>(std::trunc(x * s)), static_cast<std::int32_t>(std::trunc(y * s)),
                    static_cast<std::int32_t>(std::trunc(z * s))};
        // The dominant coordinate lies exactly on the cube, as on a planet.
        const std::int32_t h = faceResolution / 2;
        if (std::fabs(z) == m)
            out.cell.z = z >= 0 ? h : -h;
        else if (std::fabs(x) == m)
            out.cell.x = x >= 0 ? h : -h;
        else
            out.cell.y = y >= 0 ? h : -h;
        out.face = 0;
        return out;
    }

    Vector3d cellToPosition(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t, double height) const override
    {
        return Vector3d(i, j, k).normalized() * (radius + height);
    }

    Vector3d cellNormal(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t) const override
    {
        return Vector3d(i, j, k).normalized();
    }

    double cellHeight(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t level, double base) const override
    {
        const std::uint32_t h = static_cast<std::uint32_t>(i) * 73856093u ^ static_cast<std::uint32_t>(j) * 19349663u ^
            static_cast<std::uint32_t>(k) * 83492791u;
        return base + (static_cast<double>(h % 2001) / 1000.0 - 1.0) * std::ldexp(reliefHeight, level - 16);
    }

    RGBA cellColour(double height, std::int32_t, std::int32_t, std::int32_t) const override
    {
        const float r = static_cast<float>(height / (2.0 * reliefHeight));
        return {0.5f + r, 0.5f, 0.5f - r, 1.0f};
    }

    // The root of face 0 (+z), set up as the surface set-up does it.
    std::unique_ptr<NyQuadtree> makeRoot(int face = 0)
    {
        const CubeFace cube = CubeFace::forFace(face, faceResolution);
        int level = 0;
        while ((1 << (level + 1)) <= faceResolution)
            ++level;
        auto root = std::make_unique<NyQuadtree>(face, faceResolution / 2, faceResolution / 2, level, this);
        root->initRoot(cube.centre, cube.axis1, cube.axis2);
        return root;
    }
};
