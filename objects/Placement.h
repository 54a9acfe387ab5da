#pragma once
// Where surface objects stand on a terrain patch.
//
// Nothing about an instance is stored except the kind pointer on its vertex.
// When the quadtree makes a child patch, these rules decide from the child's
// own data (heights, colours, cells, height range, level) and its parent's
// occupancy which vertices get which kind. The C library generator is reseeded
// from the patch itself, so a patch that is merged and later split again gets
// exactly the same instances back.
//
// Occupancy: every vertex also carries a value. An instance of a kind that
// keeps space around it gives its vertex a block value that grows with the
// kind's width; the value is handed down to the finer patches below and shrinks
// by a decay per level until the ground is free again. A vertex under a parent
// vertex that holds an instance (or is still blocked) is marked with the body's
// empty object: taken, but nothing is drawn there.
//
// The functions here are pure: they take plain inputs so the rules can be
// checked without a quadtree or OpenGL. terrain/PatchObjects.h hooks them to
// the terrain patches.
#include "scene/Vector3d.h"
#include "scene/Vector3i.h"

#include <array>
#include <cstdint>
#include <span>

class NyStaticObject;
struct CImage;

namespace placement {

constexpr int kVertices = 81;
constexpr int kSide = 9;
constexpr int kCentre = 40;
// log2 of the patch size (8 cells): a kind's levels count from the finest patch.
constexpr int kPatchLevelBits = 3;

// What a ring contributes: its radii (the stretch factor) and its colour
// picture, whose alpha says where asteroids may float.
struct RingSurface {
    double innerRadius = 0.0;
    double outerRadius = 0.0;
    // The ring picture with its pixels in memory; null or without pixels reads
    // as fully opaque everywhere.
    const CImage* image = nullptr;
};

// Everything the rules read of a new child patch, its parent and its body.
struct PatchInput {
    // The child.
    int level = 0;
    double minHeight = 0.0;
    double maxHeight = 0.0;
    double boundingRadius = 0.0;
    const double* heights = nullptr; // 81
    const float* colours = nullptr; // 81 × RGBA
    const Vector3i* cells = nullptr; // 81
    // Which quadrant of the parent the child covers, 0 … 3.
    int quadrant = 0;
    // The parent's occupancy; null arrays mean a parent without any (a root).
    NyStaticObject* const* parentObjects = nullptr;
    const std::int32_t* parentValues = nullptr;

    // The body.
    std::span<NyStaticObject* const> kinds;
    NyStaticObject* emptyObject = nullptr;
    std::int32_t faceResolution = 1;
    // Planets: grid spacing of settlements (0: none). Ignored for rings.
    std::int32_t settlementSpacing = 0;
    // Set for ring owners; null for planets.
    const RingSurface* ring = nullptr;
    // The body's heightfieldSize: how often the ring picture repeats across a segment.
    std::int32_t heightfieldSize = 1;
};

// The child's occupancy as the rules leave it.
struct PatchOccupancy {
    std::array<NyStaticObject*, kVertices> objects{};
    std::array<std::int32_t, kVertices> values{};
    // Whether any entry differs from null / 0.
    bool any() const;
};

// Applies the rules (reseeding the C library generator). With null cells,
// heights or colours nothing is placed.
PatchOccupancy placeObjects(const PatchInput& patch);

// The pieces, exposed for checking.
// How much finer the grid is at this spot than its nominal size: the distance
// of the patch centre from the cube centre in half faces for planets (1 … √3),
// and for rings how much closer the spot lies to the centre than the middle of
// the band (at least 1).
float stretchFactor(const PatchInput& patch);
// Whether a planet spot (cell in half-face units) lies on the settlement grid.
bool onSettlementGrid(const Vector3d& c, std::int32_t spacing);
// Plant suitability from the ground colour: 0 on grey, white or black ground,
// 1 where green dominates, 0.25 on greenish brown, else 0.
float plantSuitability(float red, float green, float blue);
// The ring picture's alpha (0 … 255) under a cell, smoothly interpolated.
double ringAlpha(const CImage& image, const Vector3i& cell, std::int32_t faceResolution, std::int32_t heightfieldSize);
// The first kind whose size, height window and (for houses) terrain fit, or null.
NyStaticObject* chooseKind(const PatchInput& patch, float slope, bool settlement);

// The frame every instance of a patch is drawn through: column-major 4 × 4
// without translation, with Y along the surface normal through `cornerCell`
// (the cell of the patch's first vertex) and all instances of the patch facing
// the same way. It is a mirror image (X × Y = −Z); the house geometry is wound
// for that.
std::array<double, 16> uprightFrame(const Vector3i& cornerCell);

} // namespace placement
