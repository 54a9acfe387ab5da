#pragma once
// One terrain patch: 9 × 9 vertices (8 × 8 cells) of a body's surface grid, and
// the root of the finer patches that cover its four quadrants.
//
// The tree knows nothing of spheres or rings. Every vertex is asked of the owning
// body through its cell slots (position, normal, height, colour), so planets,
// seas, cloud layers, star surfaces and rings share this code.
//
// Leaves are refined around the observer every frame: a quadrant is split when
// the observer's cell is near enough on the integer grid, and merged (deleted,
// with its whole subtree) as soon as it is not. Out of view nothing new is
// built in the frame (worker threads build it; see PatchBuilds), but near
// patches are kept, so turning the head back costs nothing; merging by
// distance alone keeps memory bounded by what is near the observer.
//
// Each patch is drawn from one float vertex buffer made at its first draw, with
// shared triangle lists: one call per pass and no per-frame vertex work.
#include "terrain/PatchBuffer.h"
#include "terrain/TerrainBody.h"
#include "scene/C3DBase.h"
#include "scene/Vector3d.h"
#include "scene/Vector3i.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class C3DCamera;
class NyStaticObject;

class NyQuadtree : public C3DBase {
public:
    static constexpr int vertexCount = TerrainSource::patchVertices; // 81
    static constexpr int side = TerrainSource::patchSide; // 9
    // Patches at this level and below are drawn only in the body's near pass,
    // with positions relative to their level-13 ancestor's centre vertex.
    static constexpr int nearLevel = TerrainSource::nearLevel;
    static constexpr int centreVertex = 40;
    // The centre vertex of each quadrant.
    static constexpr std::array<int, 4> quadrantCentre{20, 24, 56, 60};
    // Floats per vertex in the vertex buffer: position, normal, three pairs of
    // texture coordinates, colour. The skirt's positions follow the vertices.
    static constexpr int kFloatsPerVertex = 16;

    // Result of the last frustum test (true when the camera's test is off).
    bool visible = false;
    // Quadrants 0 … 3: rows 4 × (q div 2) …, columns 4 × (q mod 2) … . Shadows
    // C3DBase::children, which stays empty for patches.
    std::array<std::unique_ptr<NyQuadtree>, 4> children;
    TerrainBody* owner = nullptr;
    // Surface object standing on each vertex and the value placed with it; not
    // allocated until objects are placed on the patch.
    std::unique_ptr<NyStaticObject*[]> vertexObjects;
    std::unique_ptr<std::int32_t[]> vertexObjectValues;
    std::int32_t face = 0;
    std::int32_t level = 0;
    std::int32_t centreU = 0;
    std::int32_t centreV = 0;
    double minHeight = 0.0;
    double maxHeight = 0.0;
    // At the near level the body-frame position of the centre vertex; below it
    // the parent's (one origin for the whole subtree of a level-13 node); zero
    // above the near level.
    Vector3d localOrigin;
    bool ready = false;
    // Whether the colours are the surface's (built patches) rather than the
    // plain white a root starts with.
    bool surfaceColours = false;
    // Whether the same-size neighbour across an edge is split out, stored in the
    // order edge 2, edge 3, edge 0, edge 1 (see edgeSplit).
    std::array<bool, 4> neighbourSplit{};

    // Vertex k is row k div 9 (along the face's second axis), column k mod 9.
    std::array<Vector3d, vertexCount> positions{};
    // The coastal skirt: only near-level patches of a planet with a sea.
    std::unique_ptr<std::array<Vector3d, vertexCount>> skirtPositions;
    std::array<float, vertexCount * 3> normals{};
    std::array<float, vertexCount * 2> texCoords0{};
    std::array<float, vertexCount * 2> texCoords1{};
    std::array<float, vertexCount * 2> texCoords2{};
    std::array<float, vertexCount * 4> colours{};
    std::array<double, vertexCount> heights{};
    std::array<Vector3i, vertexCount> cells{};
    // The arrays above as they are drawn: floats, interleaved, in one buffer
    // made at the first draw (see uploadVertices).
    PatchBuffer vertexBuffer;

    // Where a see-through layer (clouds) hands over from its picture to the
    // fine textures, the picture pass lays weight × alpha over the vertex
    // colours; this is the vertex alpha that makes the two cover `alpha`
    // together, as the picture alone does on the coarser patch beside it.
    static float seeThroughBaseAlpha(float alpha, float weight);
    // Patches alive in the process and patches made by createChild so far: the
    // figures behind "patches alive" and "patches created per second".
    static std::atomic<std::int64_t> liveCount;
    static std::int64_t createdCount;

    NyQuadtree(std::int32_t face, std::int32_t centreU, std::int32_t centreV, std::int32_t level, TerrainBody* owner);
    ~NyQuadtree() override;
    // Patches come from a pool of blocks of their own size (see BlockPool), so
    // memory follows what is near instead of climbing as the observer flies.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    // Computes a root patch from the face's centre cell and its two axes (each
    // spanning the whole face).
    void initRoot(const Vector3i& centre, const Vector3i& axis1, const Vector3i& axis2);
    // Per-frame split and merge below this node.
    void update(C3DCamera* camera, const Vector3i& cameraCell, std::int32_t minimumLevel);
    using C3DBase::update;
    // The same walk without building: visibility and neighbour masks for the
    // patches there are, and the merges unless `merge` is false (while patches
    // are being built from this tree, no patch of it may go; see PatchBuilds).
    void refresh(C3DCamera* camera, const Vector3i& cameraCell, std::int32_t minimumLevel, bool merge = true);
    // The children this subtree wants for the cell and does not have, in view
    // or not, in tree order (parent, quadrant). Sets the visibility of the
    // patches it passes.
    void collectWanted(C3DCamera* camera, const Vector3i& cameraCell, std::int32_t minimumLevel,
                       std::vector<std::pair<NyQuadtree*, int>>& out);
    // Builds child q from this patch (vertex inheritance and new heights) and
    // attaches it.
    void createChild(int q);
    // The building half of createChild: reads only this patch's vertex data
    // and the owner's const surface queries, so it may run on any thread while
    // the frame thread leaves this patch's vertices alone.
    std::unique_ptr<NyQuadtree> buildChild(int q) const;
    // The attaching half, on the frame thread: the child becomes quadrant q and
    // gets its surface objects (placed from this patch's, in tree order).
    void attachChild(int q, std::unique_ptr<NyQuadtree> child);

    // The land pass (virtual slot 3), the sea pass and the surface-object walk.
    void draw(C3DCamera* camera) override;
    void drawSea(C3DCamera* camera);
    void drawObjects(C3DCamera* camera);

    // The terrain height stored at the vertex nearest to a cell, in the finest
    // patch that holds it.
    double heightAt(const Vector3i& cell) const;

    // Whether the same-size neighbour across edge e (0 … 3) is split out.
    bool edgeSplit(int e) const { return neighbourSplit[(e + 2) % 4]; }
    // Bit e set when the neighbour across edge e is split out.
    int neighbourMask() const;
    // Patches below this one, this one included.
    std::size_t patchCount() const;
    // L1 distance in cells within which a node of `level` splits a quadrant at
    // the given quality: 2^level × (quality + 2).
    static std::int64_t splitDistance(std::int32_t level, int quality)
    {
        return (std::int64_t{1} << level) * (quality + 2);
    }
    // The first quadrant whose centre vertex has the smallest L1 distance to a cell.
    int nearestQuadrant(const Vector3i& cell) const;
    // The four quadrants by the L1 distance of their centre vertex to a cell,
    // nearest first (ties keep the quadrant order).
    std::array<int, 4> quadrantsNearestFirst(const Vector3i& cell) const;

private:
    enum class Walk { Build, Merge, Hold };
    void walk(C3DCamera* camera, const Vector3i& cameraCell, std::int32_t minimumLevel, Walk mode);
    bool hasSea() const;
    bool isSeaLayer() const;
    // Whether the owner is a ring band: its patches lie flat.
    bool onRingBand() const;
    // Whether every vertex of quadrant q has a colour alpha of zero.
    bool quadrantClear(int q) const;
    // Draws the quadrants whose bit is set in `quadrants` in one call per pass.
    void drawQuadrants(int quadrants, int mask, const float* uniformColour, const PatchLook& look);
    void uploadVertices();
    // Binds the vertex buffer's arrays (made on first use); the colour array
    // comes from the buffer, from client memory, or not at all.
    enum class Colours { None, Vertex, Client };
    void bindArrays(bool withNormals, Colours colours, const float* clientColours = nullptr);
};
