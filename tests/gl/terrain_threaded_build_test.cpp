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

// Patches whose neighbour masks disagree with the tree: the mask says the
// same-size neighbour is split out (so the edge is drawn at full resolution)
// and it is not, or the other way round. Judged only where the neighbour's
// parent is in the tree and in view (elsewhere nothing is built).
int maskMismatches(const NyPlanet& body)
{
    using Key = std::tuple<int, int, int, int>;
    std::map<Key, const NyQuadtree*> byCentre;
    std::vector<const NyQuadtree*> all;
    std::function<void(const NyQuadtree&)> add = [&](const NyQuadtree& p) {
        const Vector3i& c = p.cells[NyQuadtree::centreVertex];
        byCentre[{p.level, c.x, c.y, c.z}] = &p;
        all.push_back(&p);
        for (const auto& child : p.children)
            if (child)
                add(*child);
    };
    for (const auto& root : body.faceRoots)
        add(*root);
    // The patch at level L + 1 of which a level-L centre is a quadrant centre.
    std::map<Key, const NyQuadtree*> byQuadrant;
    for (const NyQuadtree* p : all)
        for (int q : NyQuadtree::quadrantCentre) {
            const Vector3i& c = p->cells[q];
            byQuadrant[{p->level - 1, c.x, c.y, c.z}] = p;
        }
    int mismatches = 0;
    for (const NyQuadtree* p : all) {
        const Vector3i c = p->cells[NyQuadtree::centreVertex];
        const Vector3i a1 = p->cells[8] - p->cells[0];
        const Vector3i a2 = p->cells[72] - p->cells[0];
        const Vector3i neighbour[4] = {c - a2, c + a1, c + a2, c - a1};
        for (int e = 0; e < 4; ++e) {
            const Key key{p->level, neighbour[e].x, neighbour[e].y, neighbour[e].z};
            const auto parent = byQuadrant.find(key);
            if (parent == byQuadrant.end() || !parent->second->visible)
                continue;
            mismatches += p->neighbourSplit[(e + 2) % 4] != (byCentre.count(key) == 1);
        }
    }
    return mismatches;
}

struct ThreadedBuild : ::testing::Test {
    PlanetScene scene;
    void SetUp() override { ASSERT_TRUE(scene.start()) << "no offscreen OpenGL"; }
    void TearDown() override
    {
        PatchBuilds::setWorkers(0);
        PatchBuilds::setMinimumRoundFrames(0);
    }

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
    // Frames of the last descent whose masks disagreed with the tree.
    int mismatchedFrames = 0;

    Tree descend(int workers, bool settleEachStep)
    {
        mismatchedFrames = 0;
        PatchBuilds::setWorkers(workers);
        // Every patch in view: the frame thread then builds all that the
        // workers build (they build out of view too), and the trees compare
        // whole.
        scene.eng->frustumCulling = false;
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
            mismatchedFrames += maskMismatches(earth) > 0;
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

TEST_F(ThreadedBuild, TheTreeIsTheFrameThreadsBitForBit)
{
    const Tree single = descend(0, false);
    EXPECT_EQ(mismatchedFrames, 0) << "frame thread";
    ASSERT_GT(single.size(), 100u) << "the descent refines the ground";
    // Settled at every step (the tree must be the frame thread's at every
    // step), and with frames that go on while the workers build, each round
    // held out a few frames as on a busy machine.
    for (const bool settleEachStep : {true, false}) {
        PatchBuilds::setMinimumRoundFrames(settleEachStep ? 0 : 3);
        const std::int64_t attachedBefore = NyQuadtree::createdCount;
        const std::int64_t builtBefore = PatchBuilds::builtOnWorkers();
        const Tree threaded = descend(2, settleEachStep);
        EXPECT_EQ(mismatchedFrames, 0) << "workers";
        EXPECT_EQ(NyQuadtree::createdCount - attachedBefore, PatchBuilds::builtOnWorkers() - builtBefore)
            << "with workers every patch attached was built on one";
        ASSERT_EQ(threaded.size(), single.size()) << (settleEachStep ? "settled" : "not waiting");
        for (const auto& [key, bytes] : single) {
            const auto it = threaded.find(key);
            ASSERT_NE(it, threaded.end()) << "patch level " << std::get<2>(key) << " missing";
            EXPECT_TRUE(it->second == bytes) << "patch of level " << std::get<2>(key) << " differs";
        }
    }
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

TEST_F(ThreadedBuild, MasksFollowTheTreeWhileRoundsAreOut)
{
    // Fast and low over Mars, turning, each round held out for a few frames
    // so that parents come into view while the workers build: the quadrants
    // they draw themselves meanwhile must not be taken for split out by their
    // neighbours, with workers as without.
    auto magenta = [](int r, int g, int b) { return r > 250 && g < 5 && b > 250; };
    scene.background[0] = 1.0f;
    scene.background[2] = 1.0f;
    int worst[2] = {0, 0};
    int mismatched[2] = {0, 0};
    PatchBuilds::setMinimumRoundFrames(3);
    for (int run = 0; run < 2; ++run) {
        PatchBuilds::setWorkers(run == 0 ? 0 : 2);
        scene.load(R"(<PLANET NAME="%1" TYPE="MARS" RADIUS="3389500" HEIGHT="12000" ORBIT="227939200000"
             YEAR_DURATION="686.98" DAY_DURATION="24.623"/>)",
                   "ThreadFlightMars");
        NyPlanet& planet = *scene.planet;
        const Vector3d start = Vector3d(-1.0, 0.3, 0.2).normalized();
        const Vector3d north(0.0, 1.0, 0.0);
        const Vector3d along = (north - start * north.dot(start)).normalized();
        scene.place(start, 2000.0, along);
        scene.refine(20);
        settle();
        double ground = (scene.camera->position.length() - planet.radius) - planet.distanceTo(scene.camera);
        const int frames = 300;
        for (int i = 0; i < frames; ++i) {
            const Vector3d up = (start + along * (10.0 * i / planet.radius)).normalized();
            const Vector3d ahead = (along - up * along.dot(up)).normalized();
            const Vector3d side = up.cross(ahead).normalized();
            const double heading = 2.0 * i * 3.14159265358979 / 180.0;
            const Vector3d look = ahead * std::cos(heading) + side * std::sin(heading);
            const double pitch = 10.0 * 3.14159265358979 / 180.0;
            scene.place(up, ground + 100.0 - 80.0 * i / (frames - 1), look * std::cos(pitch) - up * std::sin(pitch));
            scene.refine(1);
            scene.drawFrame(true);
            const int holes =
                scene.countPixels(scene.grab(), PlanetScene::height * 6 / 10, PlanetScene::height - 1, magenta);
            worst[run] = std::max(worst[run], holes);
            mismatched[run] += maskMismatches(planet) > 0;
            ground = (scene.camera->position.length() - planet.radius) - planet.distanceTo(scene.camera);
        }
    }
    EXPECT_EQ(mismatched[0], 0) << "frames whose neighbour masks disagree with the tree, frame thread";
    EXPECT_EQ(mismatched[1], 0) << "frames whose neighbour masks disagree with the tree, workers";
    EXPECT_LE(worst[1], worst[0]) << "background pixels below the horizon in one frame";
}

} // namespace
