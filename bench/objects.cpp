// Surface-object kernels: the placement rules on one new patch, and building a
// child patch with and without kinds to place (the share placement adds to the
// hot path on the way down).
#include "bodies/LODObject.h"
#include "objects/NyAsteroid.h"
#include "objects/NyPlant.h"
#include "objects/Placement.h"
#include "terrain/CubeFace.h"
#include "terrain/NyQuadtree.h"

#include <benchmark/benchmark.h>

#include <QtGlobal>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Kinds without pictures (configure warns once per kind; keep that out of the output).
template <class Kind> Kind* quietKind(float width, float density, float minH, float maxH)
{
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    auto* kind = new Kind;
    kind->configure(width, width, "", density, minH, maxH);
    qInstallMessageHandler(previous);
    return kind;
}

// The rules alone on a hand-made patch whose parent holds a few blocking rocks.
// Arg 0: the chosen kind is a plant (colour test per vertex); 1: a rock.
void BM_PlaceObjects(benchmark::State& state)
{
    std::unique_ptr<NyStaticObject> plant(quietKind<NyPlant>(1.0f, 0.6f, 0.0f, 1000.0f));
    std::unique_ptr<NyStaticObject> rock(quietKind<NyAsteroid>(1.0f, 0.6f, 0.0f, 1000.0f));
    NyStaticObject empty;
    std::array<double, 81> heights{};
    std::array<float, 324> colours{};
    std::array<Vector3i, 81> cells{};
    std::array<NyStaticObject*, 81> parentObjects{};
    std::array<std::int32_t, 81> parentValues{};
    for (int k = 0; k < 81; ++k) {
        heights[k] = 100.0 + 7.0 * (k % 5);
        colours[4 * k] = 0.3f;
        colours[4 * k + 1] = 0.6f + 0.01f * (k % 7);
        colours[4 * k + 2] = 0.2f;
        colours[4 * k + 3] = 1.0f;
        cells[k] = Vector3i(1000 + k % 9, 2000 + k / 9, 1 << 22);
        if (k % 11 == 0) {
            parentObjects[k] = rock.get();
            parentValues[k] = 3;
        }
    }
    std::vector<NyStaticObject*> kinds;
    if (state.range(0) == 0)
        kinds = {plant.get(), rock.get()};
    else
        kinds = {rock.get(), plant.get()};
    placement::PatchInput in;
    in.level = 5;
    in.minHeight = 100.0;
    in.maxHeight = 128.0;
    in.boundingRadius = 60.0;
    in.heights = heights.data();
    in.colours = colours.data();
    in.cells = cells.data();
    in.quadrant = 1;
    in.parentObjects = parentObjects.data();
    in.parentValues = parentValues.data();
    in.kinds = kinds;
    in.emptyObject = &empty;
    in.faceResolution = 1 << 23;
    in.settlementSpacing = 10;
    for (auto _ : state) {
        placement::PatchOccupancy out = placement::placeObjects(in);
        benchmark::DoNotOptimize(out.objects.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlaceObjects)->Arg(0)->Arg(1);

// A sphere with a cheap relief that depends only on the cell, so the patch
// work is mostly the quadtree's own and placement shows in proportion.
class BenchMeadow : public LODObject {
public:
    BenchMeadow()
    {
        faceResolution = 1 << 20;
        reliefHeight = 50.0;
        heightfieldSize = 256;
        heightfieldLevel = 15;
        boundingRadius = 1e6;
    }
    void readConfig(const QDomElement&) override { }
    SurfaceCell positionToCell(double, double, double) const override { return {}; }
    Vector3d cellToPosition(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t, double h) const override
    {
        return Vector3d(i, j, k).normalized() * (1e6 + h);
    }
    Vector3d cellNormal(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t) const override
    {
        return Vector3d(i, j, k).normalized();
    }
    double cellHeight(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t, double) const override
    {
        const std::uint32_t h = static_cast<std::uint32_t>(i) * 73856093u ^ static_cast<std::uint32_t>(j) * 19349663u ^
            static_cast<std::uint32_t>(k) * 83492791u;
        return 20.0 + (h % 1000) / 100.0;
    }
    RGBA cellColour(double, std::int32_t, std::int32_t, std::int32_t) const override
    {
        return {0.2f, 0.7f, 0.1f, 1.0f};
    }
};

// Child 0 of a level-7 patch built and freed again. Arg 0: the body has no
// kinds; 1: a plant and a rock that fit the child's level.
void BM_CreateChildPlacing(benchmark::State& state)
{
    BenchMeadow body;
    if (state.range(0) == 1) {
        body.surfaceObjects.push_back(quietKind<NyAsteroid>(2.0f, 0.2f, 0.0f, 100.0f));
        body.surfaceObjects.push_back(quietKind<NyPlant>(1.0f, 0.7f, 0.0f, 100.0f));
    }
    const CubeFace cube = CubeFace::forFace(0, body.faceResolution);
    auto root = std::make_unique<NyQuadtree>(0, body.faceResolution / 2, body.faceResolution / 2, 20, &body);
    root->initRoot(cube.centre, cube.axis1, cube.axis2);
    NyQuadtree* node = root.get();
    while (node->level > 7) {
        node->createChild(3);
        node = node->children[3].get();
    }
    for (auto _ : state) {
        node->createChild(0);
        benchmark::DoNotOptimize(node->children[0]->vertexObjects.get());
        node->children[0].reset();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CreateChildPlacing)->Arg(0)->Arg(1);

} // namespace
