// Terrain kernels: building one child patch (the hot path on the way down)
// and computing one cube image on one core and on all of them (the hot path
// at start-up).
#include "bodies/NyPlanet.h"
#include "terrain/CubeFace.h"
#include "terrain/CubeImageTexels.h"
#include "terrain/NyQuadtree.h"
#include "terrain/PatchBuilds.h"

#include "BenchContext.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// The demo Earth's shape with the procedural relief and a sea, its surface built.
NyPlanet* benchEarth()
{
    // Kept for the whole process: nothing GL may run in the exit handlers.
    static NyPlanet* planet = []() -> std::unique_ptr<NyPlanet> {
        if (!benchContextCurrent())
            return nullptr;
        std::filesystem::current_path(VELMORA_SOURCE_DIR);
        auto p = std::make_unique<NyPlanet>();
        p->name = "BenchTerrainEarth";
        p->setShape(NyPlanet::Earth, 6378000.0, 8000.0, 0.0);
        p->hasWater = true;
        p->buildSurface(std::string(), true, 256);
        return p;
    }()
                                          .release();
    return planet;
}

// Patches per second on one core: child 0 of a patch at the given level, built
// and freed again.
void BM_CreateChild(benchmark::State& state)
{
    NyPlanet* earth = benchEarth();
    if (!earth) {
        state.SkipWithError("no OpenGL context for building a planet");
        return;
    }
    const int level = static_cast<int>(state.range(0));
    NyQuadtree* node = earth->faceRoots[0].get();
    while (node->level > level) {
        if (!node->children[3])
            node->createChild(3);
        node = node->children[3].get();
    }
    for (auto _ : state) {
        node->createChild(0);
        benchmark::DoNotOptimize(node->children[0]->positions.data());
        node->children[0].reset();
    }
    state.SetItemsProcessed(state.iterations());
}
// Above the height image's level, at it, at the near level (with the coastal
// skirt) and below it.
BENCHMARK(BM_CreateChild)->Arg(20)->Arg(18)->Arg(14)->Arg(10);

// Patches per second built through the worker rounds (0: in the frame), all
// the way down from a face root to level 10 around one cell, attaching and
// placing included; the tree is cut back to the root between iterations.
void BM_BuildOnWorkers(benchmark::State& state)
{
    NyPlanet* earth = benchEarth();
    if (!earth) {
        state.SkipWithError("no OpenGL context for building a planet");
        return;
    }
    PatchBuilds::setWorkers(static_cast<int>(state.range(0)));
    NyQuadtree* root = earth->faceRoots[0].get();
    const Vector3i centre = root->cells[NyQuadtree::centreVertex];
    const PatchBuilds::Target target{root, Vector3i(centre.x + 12345, centre.y - 6789, centre.z), 10};
    PatchBuilds builds;
    std::int64_t built = 0;
    for (auto _ : state) {
        for (auto& child : root->children)
            child.reset();
        const std::int64_t before = NyQuadtree::createdCount;
        do {
            builds.wait();
            builds.update(nullptr, {&target, 1});
        } while (builds.pending());
        built += NyQuadtree::createdCount - before;
    }
    for (auto& child : root->children)
        child.reset();
    PatchBuilds::setWorkers(0);
    state.SetItemsProcessed(built);
}
// In the frame, then one and two workers.
BENCHMARK(BM_BuildOnWorkers)->Arg(0)->Arg(1)->Arg(2)->UseRealTime();

void BM_CubeImage(benchmark::State& state)
{
    NyPlanet* earth = benchEarth();
    if (!earth) {
        state.SkipWithError("no OpenGL context for building a planet");
        return;
    }
    const int t = 256;
    const int threads = static_cast<int>(state.range(0));
    int level = 0;
    while ((1 << (level + 1)) <= earth->faceResolution)
        ++level;
    const CubeFace face = CubeFace::forFace(0, earth->faceResolution);
    const TexelColour colour = [earth, level](const Vector3i& c) {
        return earth->cellColour(earth->cellHeight(c.x, c.y, c.z, level, 0.0), c.x, c.y, c.z);
    };
    std::vector<unsigned char> pixels(t * t * 3);
    for (auto _ : state)
        computeCubeTexels(pixels.data(), t, 3, face.centre, face.axis1, face.axis2, colour, threads);
    state.SetItemsProcessed(state.iterations() * t * t);
}
// One core, then every core.
BENCHMARK(BM_CubeImage)->Arg(1)->Arg(0)->UseRealTime();

} // namespace
