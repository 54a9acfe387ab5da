// Terrain kernels: building one child patch (the hot path on the way down)
// and computing one cube image on one core and on all of them (the hot path
// at start-up).
#include "bodies/NyPlanet.h"
#include "terrain/CubeFace.h"
#include "terrain/CubeImageTexels.h"
#include "terrain/NyQuadtree.h"
#include "terrain/PatchBuilds.h"

#include "BenchContext.h"

#include <QDomDocument>
#include <QFile>
#include <benchmark/benchmark.h>

#include <cmath>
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

// The demo world's Earth as the program loads it: its colour picture, height
// picture, terrain areas and surface kinds (which the bench Earth has none of).
NyPlanet* demoEarth()
{
    static NyPlanet* planet = []() -> NyPlanet* {
        if (!benchContextCurrent())
            return nullptr;
        std::filesystem::current_path(VELMORA_SOURCE_DIR);
        QFile file("Data/xml/planets.xml");
        QDomDocument doc;
        if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
            return nullptr;
        for (QDomElement e = doc.documentElement().firstChildElement("PLANET"); !e.isNull();
             e = e.nextSiblingElement("PLANET")) {
            if (e.attribute("NAME") == "Earth") {
                auto* p = new NyPlanet;
                p->readConfig(e);
                return p;
            }
        }
        return nullptr;
    }();
    return planet;
}

// Child 0 of the patch of the given level over a point (body axes), built and
// freed again: patches built per second on one core.
void createChildOver(benchmark::State& state, NyPlanet* planet, const Vector3d& direction)
{
    const int level = static_cast<int>(state.range(0));
    const Vector3d p = direction.normalized() * planet->radius;
    const SurfaceCell at = planet->positionToCell(p.x, p.y, p.z);
    NyQuadtree* node = planet->faceRoots[static_cast<std::size_t>(at.face)].get();
    while (node->level > level) {
        const int q = node->nearestQuadrant(at.cell);
        if (!node->children[q])
            node->createChild(q);
        node = node->children[q].get();
    }
    for (auto _ : state) {
        node->createChild(0);
        benchmark::DoNotOptimize(node->children[0]->positions.data());
        node->children[0].reset();
    }
    state.SetItemsProcessed(state.iterations());
}

// The patch of the given level reached from a face root through quadrant 3
// at every step, built on the way down.
NyQuadtree* patchAlongQuadrant3(NyQuadtree* node, int level)
{
    while (node->level > level) {
        if (!node->children[3])
            node->createChild(3);
        node = node->children[3].get();
    }
    return node;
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
    NyQuadtree* node = patchAlongQuadrant3(earth->faceRoots[0].get(), static_cast<int>(state.range(0)));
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

// The same on the demo Earth over the lowland at 25 E, 50 N (colour
// picture, height picture, plants and houses to place, no terrain area) and
// over the Alps' terrain area (7.2 E, 46.25 N).
void BM_CreateChildDemoEarth(benchmark::State& state)
{
    NyPlanet* earth = demoEarth();
    if (!earth) {
        state.SkipWithError("no OpenGL context or no demo world");
        return;
    }
    const bool alps = state.range(1) == 1;
    const double longitude = (alps ? 7.2 : 25.0) * 0.017453292519943295;
    const double latitude = (alps ? 46.25 : 50.0) * 0.017453292519943295;
    // +Y is north, longitude 0 lies towards +Z and +90 degrees towards +X.
    createChildOver(state, earth,
                    Vector3d(std::cos(latitude) * std::sin(longitude), std::sin(latitude),
                             std::cos(latitude) * std::cos(longitude)));
}
BENCHMARK(BM_CreateChildDemoEarth)->Args({18, 0})->Args({14, 0})->Args({10, 0})->Args({10, 1});

// The same without the repeats: each iteration builds a child no iteration
// just before it built, one of the four of 64 neighbouring parents at the
// level in turn (the whole next level under a patch three levels up), so
// nothing a surface keeps from one query to the next (angles of a cell, of a
// column) is found from an earlier build of the same patch.
void BM_CreateChildFresh(benchmark::State& state)
{
    NyPlanet* earth = benchEarth();
    if (!earth) {
        state.SkipWithError("no OpenGL context for building a planet");
        return;
    }
    const int level = static_cast<int>(state.range(0));
    NyQuadtree* top = patchAlongQuadrant3(earth->faceRoots[0].get(), level + 3);
    std::vector<NyQuadtree*> parents{top};
    while (parents.front()->level > level) {
        std::vector<NyQuadtree*> next;
        for (NyQuadtree* p : parents)
            for (int q = 0; q < 4; ++q) {
                if (!p->children[q])
                    p->createChild(q);
                next.push_back(p->children[q].get());
            }
        parents = std::move(next);
    }
    for (NyQuadtree* p : parents)
        for (auto& child : p->children)
            child.reset();
    std::size_t n = 0;
    for (auto _ : state) {
        NyQuadtree* parent = parents[(n / 4) % parents.size()];
        const int q = static_cast<int>(n % 4);
        parent->createChild(q);
        benchmark::DoNotOptimize(parent->children[q]->positions.data());
        parent->children[q].reset();
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CreateChildFresh)->Arg(18)->Arg(14)->Arg(10);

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
