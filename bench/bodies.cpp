// Surface queries of a planet: the terrain asks them for every vertex of every
// new patch, so they bound how fast the ground refines on the way down.
#include "bodies/NyPlanet.h"

#include "BenchContext.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// An Earth-sized planet without pictures: procedural relief and the colour
// table. Built in the source tree, where the first planet finds its caustics.
NyPlanet* earth()
{
    // Kept for the whole process: nothing GL may run in the exit handlers.
    static NyPlanet* planet = []() -> std::unique_ptr<NyPlanet> {
        if (!benchContextCurrent())
            return nullptr;
        std::filesystem::current_path(VELMORA_SOURCE_DIR);
        auto p = std::make_unique<NyPlanet>();
        p->setShape(NyPlanet::Earth, 6370000.0, 8000.0, 0.0);
        p->hasWater = true;
        return p;
    }()
                                          .release();
    return planet;
}

void BM_CellHeightProcedural(benchmark::State& state)
{
    if (!earth()) {
        state.SkipWithError("no OpenGL context for building a planet");
        return;
    }
    NyPlanet& planet = *earth();
    const std::int32_t d = planet.faceResolution / 2;
    std::int32_t i = -d, j = 12345;
    double base = 10.0;
    for (auto _ : state) {
        // Cells spread over the face, as a descent visits them.
        i += 7919;
        if (i > d)
            i -= 2 * d;
        j = (j * 1103515245 + 12345) & 0x3FFFFF;
        base = planet.cellHeight(i, j - 0x200000, d, 14, base * 0.5);
        benchmark::DoNotOptimize(base);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CellHeightProcedural);

void BM_CellColour(benchmark::State& state)
{
    if (!earth()) {
        state.SkipWithError("no OpenGL context for building a planet");
        return;
    }
    NyPlanet& planet = *earth();
    const std::int32_t d = planet.faceResolution / 2;
    std::int32_t i = -d;
    double height = -8000.0;
    for (auto _ : state) {
        i += 7919;
        if (i > d)
            i -= 2 * d;
        height += 37.0;
        if (height > 8000.0)
            height = -8000.0;
        benchmark::DoNotOptimize(planet.cellColour(height, i, 0, d));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CellColour);

} // namespace
