// The simulation step: motion, capture and release by the nearest body, and the
// push out of the ground.
#include "app/Flight.h"
#include "app/NyGameEngine.h"
#include "scene/C3DCamera.h"

#include <gtest/gtest.h>

namespace {

// A body as the flight code sees it: a bounding sphere somewhere in the world.
struct Ball : C3DBase {
    Ball(const char* n, double radius, Vector3d at)
    {
        name = n;
        boundingRadius = radius;
        position = at;
    }
};

struct Flight : ::testing::Test {
    NyGameEngine engine;
    Ball* planet = new Ball("Planet", 6378000.0, Vector3d(1.0e9, 0, 0));

    void SetUp() override
    {
        engine.system.children.push_back(planet);
        engine.player = std::make_unique<C3DObject>();
        engine.player->boundingRadius = 10.0;
        engine.camera = std::make_unique<C3DCamera>();
        engine.camera->parent = engine.player.get();
        engine.camera->position = Vector3d(0, 0, 20);
        engine.viewWidth = 800;
        engine.viewHeight = 600;
    }
    // The player in free space at a surface distance (of the camera) from the planet.
    void placeAtSurfaceDistance(double d)
    {
        engine.player->parent = nullptr;
        // Camera origin = player + 20 on z; the camera's bounding radius is 1.
        engine.player->position = planet->position + Vector3d(0, 0, planet->boundingRadius + 1.0 + d - 20.0);
    }
    void TearDown() override
    {
        for (C3DBase* b : engine.system.children)
            delete b;
        engine.system.children.clear();
    }
};

TEST_F(Flight, ZeroDtMovesNothing)
{
    placeAtSurfaceDistance(5.0e8);
    engine.player->speed = 1000.0;
    const Vector3d before = engine.player->worldPosition();
    const double date = engine.julianDate;
    engine.advanceFrame(0);
    EXPECT_EQ(engine.player->worldPosition(), before);
    EXPECT_EQ(engine.julianDate, date);
    engine.advanceFrame(1000);
    EXPECT_NEAR((engine.player->worldPosition() - before).length(), 1000.0, 1e-6);
}

TEST_F(Flight, CaptureAtTheSphereOfInfluence)
{
    struct Case {
        const char* what;
        double radius;
        double distance;
        bool captured;
    } cases[] = {
        {"planet just outside 5 radii", 6378000.0, 31890001.0, false},
        {"planet just inside 5 radii", 6378000.0, 31889999.0, true},
        {"moon inside 1000 km", 100000.0, 999999.0, true},
        {"moon outside 1000 km (not 5 radii)", 100000.0, 1000001.0, false},
    };
    for (const auto& c : cases) {
        planet->boundingRadius = c.radius;
        placeAtSurfaceDistance(c.distance);
        engine.player->speed = 10000.0;
        engine.advanceFrame(0);
        EXPECT_EQ(engine.player->parent == planet, c.captured) << c.what;
        EXPECT_EQ(engine.player->speed, c.captured ? 0.0 : 10000.0) << c.what;
    }
}

TEST_F(Flight, CaptureAndReleaseKeepTheWorldPlaceAndHeading)
{
    planet->orientation = CDoubleQuaternion::fromAxisAngle(Vector3d(0, 1, 0), 0.7);
    placeAtSurfaceDistance(1000.0);
    engine.player->orientation = CDoubleQuaternion::fromAxisAngle(Vector3d(1, 0, 0), 0.3);
    const Vector3d where = engine.player->worldPosition();
    const Vector3d ahead = engine.player->orientationIn(nullptr).backward();

    capturePlayer(*engine.player, *planet);
    EXPECT_EQ(engine.player->parent, planet);
    EXPECT_NEAR((engine.player->worldPosition() - where).length(), 0.0, 1e-6);
    EXPECT_NEAR((engine.player->orientationIn(nullptr).backward() - ahead).length(), 0.0, 1e-12);

    // The body moves on; released, the player stays where the body left it.
    planet->position += Vector3d(5000, 0, 0);
    const Vector3d carried = engine.player->worldPosition();
    releasePlayer(*engine.player);
    EXPECT_EQ(engine.player->parent, nullptr);
    EXPECT_NEAR((engine.player->worldPosition() - carried).length(), 0.0, 1e-6);
    EXPECT_NEAR((engine.player->orientationIn(nullptr).backward() - ahead).length(), 0.0, 1e-12);
}

TEST_F(Flight, ReleaseWhenLeavingTheSphere)
{
    placeAtSurfaceDistance(1000.0);
    engine.advanceFrame(0);
    ASSERT_EQ(engine.player->parent, planet);
    engine.player->position = Vector3d(0, 0, 1.0e8);
    engine.player->speed = 50.0;
    const Vector3d where = engine.player->worldPosition();
    engine.advanceFrame(0);
    EXPECT_EQ(engine.player->parent, nullptr);
    EXPECT_EQ(engine.player->speed, 50.0); // leaving keeps the speed
    EXPECT_NEAR((engine.player->worldPosition() - where).length(), 0.0, 1e-6);
}

TEST_F(Flight, EmptySystemOnlyMoves)
{
    TearDown();
    engine.player->speed = 10.0;
    engine.advanceFrame(1000);
    EXPECT_NEAR(engine.player->position.z, -10.0, 1e-12);
}

TEST(GroundPush, ObjectBelowItsRadiusRestsOnTheGround)
{
    Ball planet("Planet", 1000.0, Vector3d(0, 0, 0));
    C3DObject player;
    player.boundingRadius = 10.0;
    player.parent = &planet;
    // distanceTo of plain spheres: |d| - 1000 - 10; at |d| = 1005 the height is -5.
    player.position = Vector3d(0, 1005.0, 0);
    pushOutOfGround(player, planet);
    EXPECT_NEAR(player.position.y, 1020.0, 1e-9); // lifted by radius - height = 15
    // Resting (height 10 = radius): untouched.
    pushOutOfGround(player, planet);
    EXPECT_NEAR(player.position.y, 1020.0, 1e-9);

    // A camera (child of the player) is pushed along the centre direction in its parent's frame.
    player.orientation = CDoubleQuaternion::fromAxisAngle(Vector3d(0, 0, 1), M_PI / 2);
    C3DObject camera;
    camera.parent = &player;
    camera.boundingRadius = 1.0;
    camera.position = Vector3d(-20.0, 0, 0); // rotated: 20 m below the player, 1000 from the centre
    pushOutOfGround(camera, planet); // height -1: lifted by 2 along the player's +x
    EXPECT_NEAR(camera.position.x, -18.0, 1e-9);
    EXPECT_NEAR(camera.worldPosition().y, 1002.0, 1e-9);
}

} // namespace
