#pragma once
// What a terrain patch asks of the surface it covers.
//
// A surface is addressed on an integer grid of cells; patches cover 2^L × 2^L
// cells at level L (level 3, one cell per patch quad, is the finest). The tree
// knows nothing about the body's shape: it asks only through the queries below.
//
// Every query is const and pure: its answer depends on its arguments and on
// data the body fixed when it was configured, never on what was asked before.
// That is what lets patches be built on worker threads while the frame goes
// on, with results bit for bit those of a build on the frame thread.
#include "scene/Vector3d.h"
#include "scene/Vector3i.h"

#include <array>
#include <cstdint>

// Where a point of body space lies on the surface grid.
struct SurfaceCell {
    Vector3i cell; // grid cell (i, j, k) on the surface of the face cube
    std::int32_t face = 0; // cube face 0 … 5
    double altitude = 0.0; // metres above the body's reference surface
};

// A colour with alpha, each channel 0 … 1.
using RGBA = std::array<float, 4>;

class TerrainSource {
public:
    // Patch levels up to this one are the near levels: drawn only in the near
    // depth range, relative to a local origin.
    static constexpr int nearLevel = 13;

    // Cells along one side of a terrain patch, and vertices along one side.
    static constexpr int patchSize = 8;
    static constexpr int patchSide = patchSize + 1;
    static constexpr int patchVertices = patchSide * patchSide;

    virtual ~TerrainSource() = default;

    // The surface cell, face and altitude of a point in body coordinates.
    virtual SurfaceCell positionToCell(double x, double y, double z) const = 0;
    // The point of cell (i, j, k) at `height` above the reference surface.
    virtual Vector3d cellToPosition(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t face,
                                    double height) const = 0;
    // The points of a patch's vertices: for each n listed in `vertices`,
    // at[n] is cellToPosition(cells[n], face, heights[n]), and where
    // `skirtHeights` is given, skirtAt[n] the point at skirtHeights[n] (the
    // coast's skirt below the vertex).
    virtual void cellsToPositions(const Vector3i* cells, const int* vertices, int count, std::int32_t face,
                                  const double* heights, Vector3d* at, const double* skirtHeights,
                                  Vector3d* skirtAt) const
    {
        for (int m = 0; m < count; ++m) {
            const int n = vertices[m];
            const Vector3i& c = cells[n];
            at[n] = cellToPosition(c.x, c.y, c.z, face, heights[n]);
            if (skirtHeights)
                skirtAt[n] = cellToPosition(c.x, c.y, c.z, face, skirtHeights[n]);
        }
    }
    // The unit up direction at a cell.
    virtual Vector3d cellNormal(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t face) const = 0;
    // Ground height of a cell for a patch of `level`, refining `baseHeight`
    // (the height interpolated from the coarser level; 0 when there is none).
    virtual double cellHeight(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t level,
                              double baseHeight) const = 0;
    // Surface colour at a height and cell.
    virtual RGBA cellColour(double height, std::int32_t i, std::int32_t j, std::int32_t k) const = 0;

    // The colour of the ground itself where a sea covers it: at the fine
    // levels the sea surface is drawn on its own, so the ground under it shows
    // its land colour. A surface without a sea answers its cellColour.
    virtual RGBA groundColour(double height, std::int32_t i, std::int32_t j, std::int32_t k) const
    {
        return cellColour(height, i, j, k);
    }
    // The heights and colours of `count` cells together, as a patch asks for
    // its new vertices: with `baseHeights`, heights[n] becomes
    // cellHeight(cells[n], level, baseHeights[n]); without, heights[n] is
    // given. colours[n] is the colour at that height (groundColour where
    // `ground`, else cellColour). The answers are those of the single queries,
    // bit for bit; a surface may share what the cells have in common.
    virtual void cellSurfaces(const Vector3i* cells, int count, std::int32_t level, const double* baseHeights,
                              bool ground, double* heights, RGBA* colours) const
    {
        for (int n = 0; n < count; ++n) {
            const Vector3i& c = cells[n];
            if (baseHeights)
                heights[n] = cellHeight(c.x, c.y, c.z, level, baseHeights[n]);
            colours[n] = ground ? groundColour(heights[n], c.x, c.y, c.z) : cellColour(heights[n], c.x, c.y, c.z);
        }
    }
    // Whether a sea covers the ground below height 0 (the sea is drawn as a
    // layer of its own near the ground, and the coast gets a skirt).
    virtual bool hasSea() const { return false; }
    // Whether this surface is a sea layer: flat at height 0, drawn over its
    // planet's ground.
    virtual bool isSeaLayer() const { return false; }
    // Whether the inner normals of a patch follow its built relief rather than
    // the interpolated surface normals (the border keeps those, so seams agree).
    virtual bool shadesRelief() const { return false; }
};
