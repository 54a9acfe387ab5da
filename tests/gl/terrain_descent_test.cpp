// Flying down from space to the grass: the terrain stays finite, every merged
// patch is freed, and no crack between patches lets the background through.
#include "planet_scene.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test starts its own offscreen PlanetScene, and SetUp fails the test if no OpenGL context
// can be made.
struct TerrainDescent : ::testing::Test {
    PlanetScene scene;
    void SetUp() override { ASSERT_TRUE(scene.start()) << "no offscreen OpenGL"; }
};

// Walks the patch tree depth first, visiting a node before its children and skipping null child
// slots.
void forEachPatch(const NyQuadtree& node, const std::function<void(const NyQuadtree&)>& visit)
{
    visit(node);
    for (const auto& child : node.children)
        if (child)
            forEachPatch(*child, visit);
}

TEST_F(TerrainDescent, LongDescentStaysFiniteAndFreesEveryPatch)
{
    // These counters are static and shared by the whole process, so the test keeps only
    // differences from these starting values and ignores patches made by other tests.
    const std::int64_t aliveBefore = NyQuadtree::liveCount;
    const std::int64_t createdBefore = NyQuadtree::createdCount;
    scene.load(kTestEarth, "GLTestEarth");
    NyPlanet& earth = *scene.planet;
    // A land direction whose terrain height is between 300 m and 1500 m; the assertion below
    // treats a vector shorter than 0.5 as no match.
    const Vector3d land = scene.findGround([](double h) { return h > 300.0 && h < 1500.0; });
    ASSERT_GT(land.length(), 0.5);
    const Vector3d north(0.0, 1.0, 0.0);
    // North with its part along land removed, then normalized: the level direction towards north
    // at that spot.
    const Vector3d tangent = (north - land * north.dot(land)).normalized();

    const int frames = 2000;
    const double top = 3.0 * earth.radius;
    double ground = 0.0;
    std::int64_t mostAlive = 0;
    for (int i = 0; i < frames; ++i) {
        const double f = double(i) / (frames - 1);
        // Altitude falls geometrically from 3 radii at f = 0 to 20 m at f = 1, so every frame
        // shrinks it by the same factor; at f = 0.5 it is the square root of top * 20.
        const double above = top * std::pow(20.0 / top, f);
        // The view tilts from 85 degrees below the horizon to 10 degrees below it over the
        // descent.
        const double pitch = (85.0 - 75.0 * f) * 3.14159265358979 / 180.0;
        // Altitude is taken over the terrain height measured in the frame before; on the first
        // frame ground is 0.
        scene.place(land, ground + above, tangent * std::cos(pitch) - land * std::sin(pitch));
        scene.refine(1);
        // Only every fourth frame and the last one are drawn, which keeps the run shorter;
        // refinement still runs on every frame.
        if (i % 4 == 0 || i == frames - 1)
            scene.drawFrame(true);
        // Height of the camera over the radius minus its distance to the surface gives the terrain
        // height under it, which the next frame uses.
        ground = (scene.camera->position.length() - earth.radius) - earth.distanceTo(scene.camera);
        const Vector3d w = scene.camera->worldPosition();
        ASSERT_TRUE(std::isfinite(w.x) && std::isfinite(w.y) && std::isfinite(w.z) && std::isfinite(ground)) << i;
        // The peak number of live patches appears only in the failure message below.
        mostAlive = std::max(mostAlive, NyQuadtree::liveCount - aliveBefore);
    }
    EXPECT_NEAR(earth.distanceTo(scene.camera), 20.0, 1.0) << "the descent ends 20 m over the ground";
    EXPECT_GT(NyQuadtree::createdCount - createdBefore, 500);

    for (const auto& root : earth.faceRoots) {
        ASSERT_TRUE(root);
        forEachPatch(*root, [](const NyQuadtree& p) {
            for (const Vector3d& v : p.positions)
                ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
            ASSERT_TRUE(std::isfinite(p.boundingRadius));
        });
    }
    // Dropping the planet has to free every patch, so the live count must come back to its
    // starting value.
    scene.planet.reset();
    EXPECT_EQ(NyQuadtree::liveCount, aliveBefore) << "every patch was freed (at most " << mostAlive << " alive)";
}

TEST_F(TerrainDescent, NoCracksBetweenPatches)
{
    scene.load(kTestEarth, "GLTestEarth");
    NyPlanet& earth = *scene.planet;
    // Only terrain and sea in front of a background that nothing else uses.
    earth.hasAtmosphere = false;
    // Red and blue at full make the background magenta, so any magenta pixel below the horizon
    // shows through a gap.
    scene.background[0] = 1.0f;
    scene.background[2] = 1.0f;
    auto magenta = [](int r, int g, int b) { return r > 250 && g < 5 && b > 250; };

    const Vector3d land = scene.findGround([](double h) { return h > 300.0 && h < 1500.0; });
    ASSERT_GT(land.length(), 0.5);
    const Vector3d north(0.0, 1.0, 0.0);
    const Vector3d tangent = (north - land * north.dot(land)).normalized();
    struct Case {
        double above;
        double pitchDegrees;
    };
    // Four altitudes from 20 m to 10 km, each with a shallow downward tilt.
    for (const Case c : {Case{20.0, 10.0}, Case{300.0, 4.0}, Case{2000.0, 8.0}, Case{10000.0, 12.0}}) {
        const double pitch = c.pitchDegrees * 3.14159265358979 / 180.0;
        const Vector3d forward = tangent * std::cos(pitch) - land * std::sin(pitch);
        // The first placement and refinement only give a terrain height to measure; the camera is
        // then placed again at c.above over that terrain and refined further.
        scene.place(land, c.above, forward);
        scene.refine(2);
        const double ground = (scene.camera->position.length() - earth.radius) - earth.distanceTo(scene.camera);
        scene.place(land, ground + c.above, forward);
        scene.refine(3);
        scene.drawFrame(true);
        const QImage image = scene.grab();
        // The lower 40 % of the picture lies well below the horizon.
        const int holes = scene.countPixels(image, PlanetScene::height * 6 / 10, PlanetScene::height - 1, magenta);
        EXPECT_EQ(holes, 0) << c.above << " m up";
    }
}

} // namespace

// Flying fast and low over airless ground, every frame: the patches split and
// merge under the jet while it moves, and none of those frames may open a seam.
TEST_F(TerrainDescent, NoCracksInAnyFrameOfAFastLowFlight)
{
    struct Case {
        const char* xml;
        const char* name;
    };
    const Case cases[] = {
        {R"(<PLANET NAME="%1" TYPE="MARS" RADIUS="3389500" HEIGHT="12000" ORBIT="227939200000"
             YEAR_DURATION="686.98" DAY_DURATION="24.623"/>)",
         "GLTestFlightMars"},
        {R"(<PLANET NAME="%1" TYPE="MOON" RADIUS="1737400" HEIGHT="6000" ORBIT="149597870700"
             YEAR_DURATION="365.256" DAY_DURATION="0"/>)",
         "GLTestFlightMoon"},
    };
    auto magenta = [](int r, int g, int b) { return r > 250 && g < 5 && b > 250; };
    // The magenta background is set once and serves both planets.
    scene.background[0] = 1.0f;
    scene.background[2] = 1.0f;
    for (const Case& c : cases) {
        scene.load(c.xml, c.name);
        NyPlanet& planet = *scene.planet;
        const Vector3d start = Vector3d(-1.0, 0.3, 0.2).normalized();
        const Vector3d north(0.0, 1.0, 0.0);
        const Vector3d along = (north - start * north.dot(start)).normalized();
        scene.place(start, 2000.0, along);
        // Twenty refinement rounds at 2000 m settle the tree before the flight starts.
        scene.refine(20);
        double ground = (scene.camera->position.length() - planet.radius) - planet.distanceTo(scene.camera);
        // 1 km/s along the ground in frames of 10 ms, sinking from 100 m to 20 m,
        // looking ahead and 10 degrees down.
        const int frames = 300;
        int worst = 0, worstFrame = -1;
        for (int i = 0; i < frames; ++i) {
            const double travelled = 10.0 * i;
            // travelled / radius is the angle covered in radians; for example, at frame 299 the
            // jet has covered 2990 m, about 8.8e-4 rad on the Mars case.
            const Vector3d up = (start + along * (travelled / planet.radius)).normalized();
            // Along with its part on up removed, so the heading stays level as up turns.
            const Vector3d ahead = (along - up * along.dot(up)).normalized();
            // Altitude falls linearly from 100 m at frame 0 to 20 m at frame 299.
            const double above = 100.0 - 80.0 * i / (frames - 1);
            const double pitch = 10.0 * 3.14159265358979 / 180.0;
            scene.place(up, ground + above, ahead * std::cos(pitch) - up * std::sin(pitch));
            // A single refinement round per frame means each drawn frame can catch the tree
            // partway through splitting or merging.
            scene.refine(1);
            scene.drawFrame(true);
            const QImage image = scene.grab();
            const int holes = scene.countPixels(image, PlanetScene::height * 6 / 10, PlanetScene::height - 1, magenta);
            if (holes > worst) {
                worst = holes;
                worstFrame = i;
            }
            ground = (scene.camera->position.length() - planet.radius) - planet.distanceTo(scene.camera);
        }
        EXPECT_EQ(worst, 0) << c.name << ": background pixels below the horizon, most in frame " << worstFrame;
    }
}
