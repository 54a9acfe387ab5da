#include "terrain/NyQuadtree.h"

#include "terrain/BlockPool.h"
#include "terrain/PatchObjects.h"
#include "scene/C3DCamera.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>


namespace {

// Integer average of two cells, each sum halved with truncation toward zero.
Vector3i midCell(const Vector3i& a, const Vector3i& b)
{
    return {static_cast<std::int32_t>((static_cast<std::int64_t>(a.x) + b.x) / 2),
            static_cast<std::int32_t>((static_cast<std::int64_t>(a.y) + b.y) / 2),
            static_cast<std::int32_t>((static_cast<std::int64_t>(a.z) + b.z) / 2)};
}

Vector3i scaled(const Vector3i& v, std::int32_t s)
{
    return {v.x * s, v.y * s, v.z * s};
}

Vector3i divided(const Vector3i& v, std::int32_t d)
{
    return {v.x / d, v.y / d, v.z / d};
}

void storeNormal(float* out, const Vector3d& n)
{
    out[0] = static_cast<float>(n.x);
    out[1] = static_cast<float>(n.y);
    out[2] = static_cast<float>(n.z);
}

Vector3d loadNormal(const float* in)
{
    return {in[0], in[1], in[2]};
}


} // namespace

std::atomic<std::int64_t> NyQuadtree::liveCount{0};
std::int64_t NyQuadtree::createdCount = 0;

namespace {

BlockPool& patchPool()
{
    // Never freed: patches may be deleted by other objects' destructors at exit.
    static BlockPool* pool = new BlockPool(sizeof(NyQuadtree), 64);
    return *pool;
}

} // namespace

void* NyQuadtree::operator new(std::size_t size)
{
    if (size != sizeof(NyQuadtree))
        return ::operator new(size);
    return patchPool().allocate();
}

void NyQuadtree::operator delete(void* block, std::size_t size) noexcept
{
    if (size != sizeof(NyQuadtree))
        ::operator delete(block);
    else
        patchPool().release(block);
}

NyQuadtree::NyQuadtree(std::int32_t face_, std::int32_t centreU_, std::int32_t centreV_, std::int32_t level_,
                       TerrainBody* owner_)
    : owner(owner_)
    , face(face_)
    , level(level_)
    , centreU(centreU_)
    , centreV(centreV_)
{
    parent = owner;
    const double relief = owner ? owner->reliefHeight : 0.0;
    minHeight = -relief;
    maxHeight = relief;
    if (owner && owner->hasSea() && level == nearLevel)
        skirtPositions = std::make_unique<std::array<Vector3d, vertexCount>>();
    ++liveCount;
}

NyQuadtree::~NyQuadtree()
{
    --liveCount;
}

bool NyQuadtree::hasSea() const
{
    return owner && owner->hasSea();
}

bool NyQuadtree::isSeaLayer() const
{
    return owner && owner->isSeaLayer();
}

bool NyQuadtree::onRingBand() const
{
    return owner && owner->layout == TerrainBody::Layout::RingBand;
}

int NyQuadtree::neighbourMask() const
{
    return (edgeSplit(0) ? 1 : 0) | (edgeSplit(1) ? 2 : 0) | (edgeSplit(2) ? 4 : 0) | (edgeSplit(3) ? 8 : 0);
}

std::size_t NyQuadtree::patchCount() const
{
    std::size_t n = 1;
    for (const auto& child : children)
        if (child)
            n += child->patchCount();
    return n;
}

void NyQuadtree::initRoot(const Vector3i& centre, const Vector3i& axis1, const Vector3i& axis2)
{
    constexpr int N = TerrainSource::patchSize;
    const Vector3i step1 = divided(axis1, N);
    const Vector3i step2 = divided(axis2, N);
    const float H = static_cast<float>(owner->heightfieldSize);
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            const int k = side * i + j;
            const Vector3i cell = centre + scaled(step1, j - N / 2) + scaled(step2, i - N / 2);
            cells[k] = cell;
            const double height = owner->cellHeight(cell.x, cell.y, cell.z, level, 0.0);
            heights[k] = height;
            storeNormal(&normals[3 * k], owner->cellNormal(cell.x, cell.y, cell.z, face));
            std::fill_n(&colours[4 * k], 4, 1.0f);
            double shown = height;
            if ((hasSea() && height < 0.0) || isSeaLayer() || onRingBand())
                shown = 0.0;
            positions[k] = owner->cellToPosition(cell.x, cell.y, cell.z, face, shown);
            const float s = static_cast<float>(j) / N;
            const float t = static_cast<float>(i) / N;
            texCoords0[2 * k] = s;
            texCoords0[2 * k + 1] = t;
            texCoords1[2 * k] = s * H;
            texCoords1[2 * k + 1] = t * H;
            texCoords2[2 * k] = s * H * 64.0f;
            texCoords2[2 * k + 1] = t * H * 64.0f;
        }
    }
    const Vector3d P = ((positions[0] + positions[8] + positions[72] + positions[80]) * 0.25 + positions[40]) * 0.5;
    position = P;
    boundingRadius = (P - positions[0]).length() * 1.1 + owner->reliefHeight;
    if (level == nearLevel) {
        localOrigin = P;
        for (Vector3d& p : positions)
            p -= P;
    } else {
        localOrigin = Vector3d();
    }
    ready = true;
}

void NyQuadtree::update(C3DCamera* camera, const Vector3i& cameraCell, std::int32_t minimumLevel)
{
    walk(camera, cameraCell, minimumLevel, Walk::Build);
}

void NyQuadtree::refresh(C3DCamera* camera, const Vector3i& cameraCell, std::int32_t minimumLevel, bool merge)
{
    walk(camera, cameraCell, minimumLevel, merge ? Walk::Merge : Walk::Hold);
}

void NyQuadtree::collectWanted(C3DCamera* camera, const Vector3i& cameraCell, std::int32_t minimumLevel,
                               std::vector<std::pair<NyQuadtree*, int>>& out)
{
    visible = camera ? camera->isVisible(this) : true;
    const std::int64_t T = splitDistance(level, frameOf(camera).quality);
    for (int q = 0; q < 4; ++q) {
        if (level <= minimumLevel || cellDistance(cameraCell, cells[quadrantCentre[q]]) > T)
            continue;
        if (children[q])
            children[q]->collectWanted(camera, cameraCell, minimumLevel, out);
        else
            out.emplace_back(this, q);
    }
}

void NyQuadtree::walk(C3DCamera* camera, const Vector3i& cameraCell, std::int32_t minimumLevel, Walk mode)
{
    visible = camera ? camera->isVisible(this) : true;
    const std::int64_t T = splitDistance(level, frameOf(camera).quality);
    for (int q = 0; q < 4; ++q) {
        const bool wanted = level > minimumLevel && cellDistance(cameraCell, cells[quadrantCentre[q]]) <= T;
        if (!wanted) {
            if (mode != Walk::Hold)
                children[q].reset();
            else if (children[q])
                children[q]->walk(camera, cameraCell, minimumLevel, mode);
            continue;
        }
        // Out of view nothing new is built, but what is near stays: a turn of
        // the head must not throw away the terrain it turns back to. Memory
        // still follows what is near, since distance merges as before.
        if (!children[q]) {
            if (!visible || mode != Walk::Build)
                continue;
            createChild(q);
        }
        children[q]->ready = true;
        children[q]->walk(camera, cameraCell, minimumLevel, mode);
    }
    // A neighbour of the same size is split out exactly when the parent level
    // splits the quadrant it lies in, i.e. within 2T of its centre.
    const Vector3i c = cells[centreVertex];
    const Vector3i a1 = cells[8] - cells[0];
    const Vector3i a2 = cells[72] - cells[0];
    const Vector3i neighbourCentre[4] = {c - a2, c + a1, c + a2, c - a1};
    // A ring's band ends at its inner and outer radius: nothing lies across
    // those edges to meet, so they are drawn at full resolution, or the rim
    // shows chords twice as long as the patch's own.
    const std::int64_t bandEdge = owner->faceResolution / 2;
    const bool band = onRingBand();
    for (int e = 0; e < 4; ++e)
        neighbourSplit[(e + 2) % 4] = cellDistance(cameraCell, neighbourCentre[e]) <= 2 * T ||
            (band && std::llabs(std::int64_t(neighbourCentre[e].y)) > bandEdge);
}

void NyQuadtree::createChild(int q)
{
    attachChild(q, buildChild(q));
}

std::unique_ptr<NyQuadtree> NyQuadtree::buildChild(int q) const
{
    constexpr int N = TerrainSource::patchSize;
    const TerrainSource& source = *owner;
    const std::int32_t L = level;
    const std::int32_t S = std::int32_t{1} << L;
    auto child = std::make_unique<NyQuadtree>(face, centreU + (q % 2) * S / 2 - S / 4,
                                              centreV + (q / 2) * S / 2 - S / 4, L - 1, owner);
    NyQuadtree& c = *child;
    const double relief = owner->reliefHeight;
    double lowest = 10.0 * relief;
    double highest = -10.0 * relief;
    const bool sea = hasSea();
    const bool seaLayer = isSeaLayer();
    const bool band = onRingBand();
    const bool restartTexture = L == owner->heightfieldLevel;
    // The land colour under the sea starts at the near level.
    const bool groundUnderSea = sea && L <= nearLevel;
    // A vertex this patch shares with the child has the same cell and height,
    // and the surface's colour is a pure function of them: it is copied, as
    // long as this patch's colours came from the same query.
    const bool inheritColours = surfaceColours && groundUnderSea == (sea && L + 1 <= nearLevel);
    c.surfaceColours = true;
    const int row0 = 4 * (q / 2);
    const int col0 = 4 * (q % 2);
    // Where the inner normals follow the built relief (below), only the
    // border's are interpolated.
    const bool reliefNormals = source.shadesRelief();
    const auto interpolatedNormal = [reliefNormals](int i, int j) {
        return !reliefNormals || i == 0 || i == N || j == 0 || j == N;
    };
    const auto store = [](float* out, const RGBA& colour) { std::copy(colour.begin(), colour.end(), out); };

    // The cells of the new vertices: each halves an edge (between p0 and p1)
    // or a cell (p0 to its diagonal p1). Their heights refine the mean of the
    // two they halve; heights and colours are asked of the surface in one
    // batch, so it can share what the cells have in common.
    const auto halvedFrom = [&](int i, int j) {
        const int p0 = side * (row0 + i / 2) + col0 + j / 2;
        const int p1 = i % 2 == 0 ? p0 + 1 : (j % 2 == 0 ? p0 + side : p0 + side + 1);
        return std::pair{p0, p1};
    };
    constexpr int oldCount = (N / 2 + 1) * (N / 2 + 1);
    constexpr int newCount = vertexCount - oldCount;
    std::array<Vector3i, newCount> newCells;
    std::array<double, newCount> newBases;
    std::array<double, newCount> newHeights;
    std::array<RGBA, vertexCount> newColours;
    {
        int n = 0;
        for (int i = 0; i < side; ++i) {
            for (int j = (i + 1) % 2; j < side; j += 1 + (i + 1) % 2) {
                const auto [p0, p1] = halvedFrom(i, j);
                c.cells[side * i + j] = newCells[n] = midCell(cells[p0], cells[p1]);
                newBases[n] = (heights[p0] + heights[p1]) / 2.0;
                ++n;
            }
        }
    }
    // At the fine levels the sea surface is drawn on its own, so the ground
    // under it shows its land colour instead of the water's.
    if (!inheritColours) {
        std::array<Vector3i, oldCount> oldCells;
        std::array<double, oldCount> oldHeights;
        int n = 0;
        for (int i = 0; i < side; i += 2)
            for (int j = 0; j < side; j += 2) {
                const int p0 = side * (row0 + i / 2) + col0 + j / 2;
                oldCells[n] = cells[p0];
                oldHeights[n] = heights[p0];
                ++n;
            }
        source.cellSurfaces(oldCells.data(), oldCount, L - 1, nullptr, groundUnderSea, oldHeights.data(),
                            newColours.data());
        n = 0;
        for (int i = 0; i < side; i += 2)
            for (int j = 0; j < side; j += 2)
                store(&c.colours[4 * (side * i + j)], newColours[n++]);
    }
    source.cellSurfaces(newCells.data(), newCount, L - 1, newBases.data(), groundUnderSea, newHeights.data(),
                        newColours.data());

    // The vertices on this patch's own (even rows and columns of the child):
    // the same cell, height, texture coordinates and up direction.
    for (int i = 0; i < side; i += 2) {
        for (int j = 0; j < side; j += 2) {
            const int k = side * i + j;
            const int p0 = side * (row0 + i / 2) + col0 + j / 2;
            c.cells[k] = cells[p0];
            c.heights[k] = heights[p0];
            if (interpolatedNormal(i, j))
                std::copy_n(&normals[3 * p0], 3, &c.normals[3 * k]);
            std::copy_n(&texCoords0[2 * p0], 2, &c.texCoords0[2 * k]);
            std::copy_n(&texCoords1[2 * p0], 2, &c.texCoords1[2 * k]);
            std::copy_n(&texCoords2[2 * p0], 2, &c.texCoords2[2 * k]);
            if (inheritColours)
                std::copy_n(&colours[4 * p0], 4, &c.colours[4 * k]);
        }
    }

    // The new vertices.
    int fresh = 0;
    for (int i = 0; i < side; ++i) {
        for (int j = (i + 1) % 2; j < side; j += 1 + (i + 1) % 2) {
            const int k = side * i + j;
            const auto [p0, p1] = halvedFrom(i, j);
            if (interpolatedNormal(i, j)) {
                Vector3d normal = loadNormal(&normals[3 * p0]);
                if (i % 2 == 1 && j % 2 == 1)
                    normal = normal + loadNormal(&normals[3 * (p0 + 1)]) + loadNormal(&normals[3 * (p0 + side)]) +
                        loadNormal(&normals[3 * p1]);
                else
                    normal = normal + loadNormal(&normals[3 * p1]);
                storeNormal(&c.normals[3 * k], normal.normalized());
            }
            c.heights[k] = newHeights[fresh];
            for (int n = 0; n < 2; ++n) {
                c.texCoords0[2 * k + n] = (texCoords0[2 * p0 + n] + texCoords0[2 * p1 + n]) * 0.5f;
                c.texCoords1[2 * k + n] = (texCoords1[2 * p0 + n] + texCoords1[2 * p1 + n]) * 0.5f;
                c.texCoords2[2 * k + n] = (texCoords2[2 * p0 + n] + texCoords2[2 * p1 + n]) * 0.5f;
            }
            store(&c.colours[4 * k], newColours[fresh]);
            ++fresh;
        }
    }

    // Positions. A vertex on this patch's own has its point already where
    // this patch was built the same way (not a root, whose sea rule differs)
    // and both points are in the same frame: absolute above the near level,
    // relative to the same origin below it (the near level itself takes a
    // new origin). There it is copied, as long as its height is shown the
    // same at both levels.
    const auto flatAt = [&](double height, std::int32_t level) {
        return (sea && level > nearLevel + 1 && height < 0.0) || seaLayer || band;
    };
    const bool absolute = L - 1 > nearLevel;
    const bool sharedFrame = surfaceColours && L - 1 != nearLevel;
    // A near-level patch of a planet with a sea has a skirt along the coast:
    // each vertex's point again, below the sea (inside) or at it (the rows
    // and columns where coarser neighbours meet it). Its points are all
    // worked out here: the near level takes a new origin, so none is copied.
    const bool skirt = c.skirtPositions && L == nearLevel + 1;
    std::array<bool, vertexCount> inFrame{};
    // The other points are asked of the surface together.
    std::array<double, vertexCount> shown;
    std::array<double, vertexCount> skirtHeights;
    std::array<int, vertexCount> computed;
    int computedCount = 0;
    for (int k = 0; k < vertexCount; ++k) {
        const int i = k / side;
        const int j = k % side;
        const double height = c.heights[k];
        const bool flat = flatAt(height, L);
        // Below the near level the centre's absolute point is wanted too.
        if (!skirt && sharedFrame && i % 2 == 0 && j % 2 == 0 && flat == flatAt(height, L + 1) &&
            (absolute || k != centreVertex)) {
            c.positions[k] = positions[side * (row0 + i / 2) + col0 + j / 2];
            inFrame[k] = true;
            continue;
        }
        shown[k] = flat ? 0.0 : height;
        if (skirt)
            skirtHeights[k] = (i % 4 != 0 && j % 4 != 0) ? std::min(height, 0.0) - 100.0 : std::max(height, 0.0);
        computed[computedCount++] = k;
    }
    source.cellsToPositions(c.cells.data(), computed.data(), computedCount, face, shown.data(), c.positions.data(),
                            skirt ? skirtHeights.data() : nullptr, skirt ? c.skirtPositions->data() : nullptr);

    if (restartTexture) {
        // One level below the height image's own level the fine textures
        // start again at 0: the coordinates stay small enough for floats,
        // and neighbours differ by whole repeats, which do not show.
        for (int i = 0; i < side; ++i) {
            for (int j = 0; j < side; ++j) {
                const int k = side * i + j;
                c.texCoords0[2 * k] = j * 0.5f;
                c.texCoords0[2 * k + 1] = i * 0.5f;
                c.texCoords1[2 * k] = j * 32.0f;
                c.texCoords1[2 * k + 1] = i * 32.0f;
                c.texCoords2[2 * k] = j * 2048.0f;
                c.texCoords2[2 * k + 1] = i * 2048.0f;
            }
        }
    }

    for (const double height : c.heights) {
        lowest = std::min(lowest, height);
        highest = std::max(highest, height);
    }

    c.position = c.positions[centreVertex];
    if (L - 1 == nearLevel)
        c.localOrigin = c.position;
    else
        c.localOrigin = localOrigin;
    if (L - 1 <= nearLevel) {
        for (int k = 0; k < vertexCount; ++k)
            if (!inFrame[k])
                c.positions[k] -= c.localOrigin;
        if (c.skirtPositions && L - 1 == nearLevel)
            for (Vector3d& p : *c.skirtPositions)
                p -= c.localOrigin;
    }

    if (reliefNormals) {
        // Inside the patch the shading follows the actual relief; the border
        // keeps the interpolated normals so both sides of a seam agree.
        for (int i = 1; i < N; ++i) {
            for (int j = 1; j < N; ++j) {
                const int k = side * i + j;
                const Vector3d& v = c.positions[k];
                const Vector3d around[4] = {c.positions[k + 1] - v, c.positions[k + side] - v, c.positions[k - 1] - v,
                                            c.positions[k - side] - v};
                Vector3d n;
                for (int e = 0; e < 4; ++e)
                    n += around[e].cross(around[(e + 1) % 4]);
                storeNormal(&c.normals[3 * k], n.normalized());
            }
        }
    }

    double radius = 0.0;
    for (int corner : {0, 8, 72, 80})
        radius = std::max(radius, (c.positions[corner] - c.positions[centreVertex]).length());
    if (sea && L - 1 > nearLevel && highest <= 0.0)
        highest = 0.0;
    if (!seaLayer)
        radius += highest - lowest;
    c.boundingRadius = radius * 1.1;
    c.minHeight = lowest;
    c.maxHeight = highest;
    return child;
}

void NyQuadtree::attachChild(int q, std::unique_ptr<NyQuadtree> child)
{
    children[q] = std::move(child);
    ++createdCount;
    // Plants, houses and rocks of the new patch, from its own data and this
    // patch's occupancy.
    placeObjects(*this, q);
}

int NyQuadtree::nearestQuadrant(const Vector3i& cell) const
{
    std::int64_t best = 4 * static_cast<std::int64_t>(owner->faceResolution);
    int chosen = 0;
    for (int q = 0; q < 4; ++q) {
        const std::int64_t d = cellDistance(cell, cells[quadrantCentre[q]]);
        if (d < best) {
            best = d;
            chosen = q;
        }
    }
    return chosen;
}

double NyQuadtree::heightAt(const Vector3i& cell) const
{
    if (isSeaLayer())
        return 0.0;
    const NyQuadtree* node = this;
    for (;;) {
        const int q = node->nearestQuadrant(cell);
        if (!node->children[q])
            break;
        node = node->children[q].get();
    }
    std::int64_t best = 4 * static_cast<std::int64_t>(owner->faceResolution);
    int chosen = 0;
    for (int k = 0; k < vertexCount; ++k) {
        const std::int64_t d = cellDistance(cell, node->cells[k]);
        if (d < best) {
            best = d;
            chosen = k;
        }
    }
    return node->heights[chosen];
}

float NyQuadtree::seeThroughBaseAlpha(float alpha, float weight)
{
    const float under = 1.0f - weight * alpha;
    return under > 1e-4f ? std::clamp(alpha * (1.0f - weight) / under, 0.0f, 1.0f) : 0.0f;
}
