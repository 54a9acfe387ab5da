// Patches built on worker threads are the patches the frame thread builds:
// the same descent to the ground, flown with and without workers, leaves the
// same tree, bit for bit in every vertex, colour and surface object.
#include "planet_scene.h"

#include "terrain/PatchBuilds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace {

// Everything a patch holds that a build computes, as bytes; surface object
// kinds by their place in the body's list (their addresses differ per load).
std::vector<unsigned char> patchBytes(const NyQuadtree& p)
{
    std::vector<unsigned char> out;
    const auto add = [&out](const void* data, std::size_t size) {
        const auto* b = static_cast<const unsigned char*>(data);
        out.insert(out.end(), b, b + size);
    };
    add(p.positions.data(), sizeof p.positions);
    if (p.skirtPositions)
        add(p.skirtPositions->data(), sizeof *p.skirtPositions);
    add(p.normals.data(), sizeof p.normals);
    add(p.texCoords0.data(), sizeof p.texCoords0);
    add(p.texCoords1.data(), sizeof p.texCoords1);
    add(p.texCoords2.data(), sizeof p.texCoords2);
    add(p.colours.data(), sizeof p.colours);
    add(p.heights.data(), sizeof p.heights);
    add(p.cells.data(), sizeof p.cells);
    add(&p.localOrigin, sizeof p.localOrigin);
    const double bounds[3] = {p.minHeight, p.maxHeight, p.boundingRadius};
    add(bounds, sizeof bounds);
    if (p.vertexObjects) {
        const auto& kinds = p.owner->surfaceObjects;
        for (int k = 0; k < NyQuadtree::vertexCount; ++k) {
            const NyStaticObject* kind = p.vertexObjects[k];
            const int index = kind == p.owner->emptyObject
                ? -1
                : static_cast<int>(std::find(kinds.begin(), kinds.end(), kind) - kinds.begin());
            const int entry[2] = {index, p.vertexObjectValues[k]};
            add(entry, sizeof entry);
        }
    }
    return out;
}

using PatchKey = std::tuple<int, int, int, int, int>; // body, face, level, centre u, centre v
using Tree = std::map<PatchKey, std::vector<unsigned char>>;

void collect(const NyQuadtree& node, int body, Tree& out)
{
    out[{body, node.face, node.level, node.centreU, node.centreV}] = patchBytes(node);
    for (const auto& child : node.children)
        if (child)
            collect(*child, body, out);
}

struct ThreadedBuild : ::testing::Test {
    PlanetScene scene;
    void SetUp() override { ASSERT_TRUE(scene.start()) << "no offscreen OpenGL"; }
    void TearDown() override { PatchBuilds::setWorkers(0); }

    bool pending() const
    {
        const NyPlanet& earth = *scene.planet;
        return earth.builds.pending() || (earth.waterLayer && earth.waterLayer->builds.pending());
    }

    // Updates until a frame wants nothing new, waiting for each round.
    void settle()
    {
        do {
            scene.planet->builds.wait();
            if (scene.planet->waterLayer)
                scene.planet->waterLayer->builds.wait();
            scene.refine(1);
        } while (pending());
    }

    // The planet and its sea after a descent to 20 m over land, with the
    // given number of workers; with `settleEachStep` every step's tree is
    // finished before the next step (so it must equal the frame thread's at
    // every step), else the frames go on while the workers build.
    Tree descend(int workers, bool settleEachStep)
    {
        PatchBuilds::setWorkers(workers);
        scene.load(kTestEarth, "ThreadEarth");
        NyPlanet& earth = *scene.planet;
        const Vector3d land = scene.findGround([](double h) { return h > 300.0 && h < 1500.0; });
        EXPECT_GT(land.length(), 0.5);
        const Vector3d north(0.0, 1.0, 0.0);
        const Vector3d tangent = (north - land * north.dot(land)).normalized();
        const int steps = 240;
        const double top = 2.0 * earth.radius;
        for (int i = 0; i < steps; ++i) {
            const double f = double(i) / (steps - 1);
            const double pitch = (80.0 - 70.0 * f) * 3.14159265358979 / 180.0;
            scene.place(land, 1500.0 + top * std::pow(20.0 / top, f),
                        tangent * std::cos(pitch) - land * std::sin(pitch));
            scene.refine(1);
            if (settleEachStep)
                settle();
        }
        settle();
        Tree tree;
        for (const auto& root : earth.faceRoots)
            collect(*root, 0, tree);
        for (const auto& root : earth.waterLayer->faceRoots)
            collect(*root, 1, tree);
        scene.planet.reset();
        return tree;
    }
};

TEST_F(ThreadedBuild, SettledAtEveryStepTheTreeIsTheFrameThreadsBitForBit)
{
    const Tree single = descend(0, false);
    const Tree threaded = descend(2, true);
    ASSERT_GT(single.size(), 100u) << "the descent refines the ground";
    ASSERT_EQ(threaded.size(), single.size());
    for (const auto& [key, bytes] : single) {
        const auto it = threaded.find(key);
        ASSERT_NE(it, threaded.end()) << "patch level " << std::get<2>(key) << " missing";
        EXPECT_TRUE(it->second == bytes) << "patch of level " << std::get<2>(key) << " differs";
    }
}

TEST_F(ThreadedBuild, FramesThatDoNotWaitBuildTheSamePatches)
{
    const Tree single = descend(0, false);
    const std::int64_t attachedBefore = NyQuadtree::createdCount;
    const std::int64_t builtBefore = PatchBuilds::builtOnWorkers();
    const Tree threaded = descend(2, false);
    EXPECT_EQ(NyQuadtree::createdCount - attachedBefore, PatchBuilds::builtOnWorkers() - builtBefore)
        << "with workers every patch attached was built on one";
    // Patches out of view are kept but never built there, so a tree whose
    // frames did not wait may lack some the frame thread built on the way;
    // every patch it has is the same, and the ground under the camera is
    // refined just as far.
    int finest = 99;
    int finestSingle = 99;
    for (const auto& [key, bytes] : threaded) {
        const auto it = single.find(key);
        ASSERT_NE(it, single.end()) << "patch of level " << std::get<2>(key) << " the frame thread did not build";
        EXPECT_TRUE(it->second == bytes) << "patch of level " << std::get<2>(key) << " differs";
        finest = std::min(finest, std::get<2>(key));
    }
    for (const auto& [key, bytes] : single)
        finestSingle = std::min(finestSingle, std::get<2>(key));
    EXPECT_EQ(finest, finestSingle);
}

TEST_F(ThreadedBuild, EveryVertexHasItsSurfacesColour)
{
    // Colours of the vertices a child shares with its parent are copied, not
    // asked again: they must still be what the surface answers for each
    // vertex, the land colour under the sea from the near level on.
    scene.load(kTestEarth, "ColourEarth");
    NyPlanet& earth = *scene.planet;
    const Vector3d coast = scene.findGround([](double h) { return h > -200.0 && h < 200.0; });
    ASSERT_GT(coast.length(), 0.5);
    scene.place(coast, 30.0, Vector3d(0.0, 1.0, 0.0).cross(coast).normalized());
    scene.refine(20);
    int checked = 0;
    int underSea = 0;
    std::function<void(const NyQuadtree&)> visit = [&](const NyQuadtree& p) {
        for (const auto& child : p.children) {
            if (!child)
                continue;
            const NyQuadtree& c = *child;
            const bool ground = earth.hasWater && p.level <= NyQuadtree::nearLevel;
            for (int k = 0; k < NyQuadtree::vertexCount; ++k) {
                const Vector3i& cell = c.cells[k];
                const RGBA want = ground ? earth.groundColour(c.heights[k], cell.x, cell.y, cell.z)
                                         : earth.cellColour(c.heights[k], cell.x, cell.y, cell.z);
                ASSERT_EQ(std::memcmp(want.data(), &c.colours[4 * k], sizeof want), 0)
                    << "level " << c.level << " vertex " << k;
                underSea += ground && c.heights[k] < 0.0;
                ++checked;
            }
            visit(c);
        }
    };
    for (const auto& root : earth.faceRoots)
        visit(*root);
    EXPECT_GT(underSea, 0) << "the coast has ground under the sea";
    EXPECT_GT(checked, 0);
}

} // namespace
