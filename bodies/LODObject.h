#pragma once
// The base of every body whose surface is level-of-detail terrain: planets and
// moons, the star and rings.
//
// A body's surface is addressed on an integer grid of cells; terrain patches
// cover 2^L × 2^L cells at level L (level 3, one cell per patch quad, is the
// finest). The terrain quadtree knows nothing about a body's shape: it asks
// only through the const surface queries of TerrainSource, which the virtual
// slots below implement (cell from position, position from cell, normal,
// height, colour).
//
// The class also builds the patch resources every body shares: per-vertex
// blend colours (TerrainBody::blendColours) and the index lists that triangulate one patch without cracks
// against coarser neighbours. They are built by the first body and freed with
// the last one.
#include "bodies/ValueNoise.h"
#include "scene/C3DBase.h"
#include "terrain/PatchBuilds.h"
#include "terrain/TerrainBody.h"
#include "scene/FrameContext.h"
#include "scene/Vector3d.h"
#include "scene/Vector3i.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class C3DCamera;
class NyStaticObject;
class QDomElement;

// Level of a power-of-two size: floor(log2 v), -1 for v <= 0.
inline int log2Floor(std::int64_t v)
{
    int n = -1;
    while (v > 0) {
        v >>= 1;
        ++n;
    }
    return n;
}

class LODObject : public TerrainBody {
public:
    ValueNoise noise;
    // Name of the body this one orbits, "none" for the origin.
    std::string centerName = "none";
    // Size of the global height image (the texture size that goes with it
    // and the level it takes over from are TerrainBody's).
    std::int32_t heightfieldWidth = 0;
    std::int32_t heightfieldHeight = 0;
    // Finest patch level wanted this frame, and how far the observer's movement
    // asked to stay coarser than that.
    std::int32_t targetLevel = 0;
    std::int32_t levelExcess = 0;
    // The patch level below which the procedural relief (reliefHeight) still
    // adds detail.
    std::int32_t reliefLevel = 0;
    // Spin axis tilt, radians.
    double axisAngle = 0.0;
    // Orbit radius (metres), orbital period (days; 0: no orbit) and spin
    // period (hours; 0: turns once per orbit; negative: the other way).
    double orbitRadius = 0.0;
    double yearDuration = 0.0;
    double dayDuration = 0.0;
    // Edge length of one cell in metres (faceResolution cells along a face).
    double cellSize = 0.0;
    // The patches of this body's tree being built on worker threads. Every
    // body whose surface queries read its own data cancels them first thing
    // in its destructor, before that data goes.
    PatchBuilds builds;
    // Shows a loading screen while readConfig builds the surface; handed in by
    // whoever builds the body (empty: the text is only warned).
    FrameContext::LoadingHook showLoading;

    // nearLevel, patchSize, patchSide and patchVertices come from TerrainSource.

    // 32 index lists of 12 vertex indices (two triangle fans of 6), at
    // quadrant × 8 + 2 × edge + half. Edges inside the patch never meet a
    // coarser neighbour, so their half entry points at the full entry's list.
    static std::array<const std::uint32_t*, 32> wedgeFans;
    // LODObjects alive.
    static int liveCount;

    LODObject();
    ~LODObject() override;

    // Slots 5 … 10, in this order.
    // Reads the body's configuration element and sets its shape.
    virtual void readConfig(const QDomElement& element) = 0;
    // The surface cell, face and altitude of a point in body coordinates.
    SurfaceCell positionToCell(double x, double y, double z) const override = 0;
    // The point of cell (i, j, k) at `height` above the reference surface.
    Vector3d cellToPosition(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t face,
                            double height) const override = 0;
    // The unit up direction at a cell.
    Vector3d cellNormal(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t face) const override = 0;
    // Ground height of a cell for a patch of `level`, refining `baseHeight`
    // (the height interpolated from the coarser level; 0 when there is none).
    double cellHeight(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t level,
                      double baseHeight) const override = 0;
    // Surface colour at a height and cell.
    RGBA cellColour(double height, std::int32_t i, std::int32_t j, std::int32_t k) const override = 0;

    // The coarsest useful patch level for an observer at this body's distance:
    // from log2(patchSize) = 3 up to log2(faceResolution).
    std::int32_t lodMin(C3DCamera* observer);

    // The material every body's surface is drawn with: white, matte, not
    // glowing; the vertex colours (colour material) give the ground its colour.
    static void useSurfaceMaterial();

    // Pure parts of the shared resources, for whoever needs them without a body.
    // The index list of quadrant q, edge e, half or full resolution.
    static std::array<std::uint32_t, 12> makeWedgeFan(int quadrant, int edge, bool half);
    // Whether the half-resolution entry of (quadrant, edge) is the full one:
    // true for the edges inside the patch.
    static bool isInnerEdge(int quadrant, int edge);

private:
    static void buildSharedResources();
    static void freeSharedResources();
};
