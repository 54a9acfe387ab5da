// The demo world flown through the engine's own frame, fast and low over the
// airless Moon: the jet moves on its own speed, the terrain splits and merges
// under it every frame, and no frame may show space through the ground.
#include "app/NyGameEngine.h"
#include "app/OffscreenGL.h"
#include "bodies/NyPlanet.h"
#include "common/GroundHoles.h"
#include "planet_scene.h"
#include "scene/C3DCamera.h"
#include "support/MathConstants.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

struct Flight {
    const char* name;
    const char* body;
    double turnDegreesPerFrame; // a level turn while descending
    double pitchDegrees; // below the horizon
};

class FlightCracks : public ::testing::TestWithParam<Flight> { };

TEST_P(FlightCracks, NoFrameOfAFastLowFlightShowsSpaceThroughTheGround)
{
    const Flight& flight = GetParam();
    constexpr int width = 320, height = 240;
    OffscreenGL gl{width, height};
    ASSERT_TRUE(gl.valid()) << "no offscreen OpenGL";
    gl.makeCurrent();
    NyGameEngine engine;
    engine.desktopSizeOverride = QSize(1280, 1024);
    engine.initializeGL();
    engine.resizeGL(width, height);
    engine.loadWorld();
    ASSERT_TRUE(engine.player && engine.camera);
    auto* moon = dynamic_cast<NyPlanet*>(engine.system.findBody(flight.body));
    ASSERT_TRUE(moon);
    // Only ground in front of space: no sky to paint over a hole.
    moon->hasAtmosphere = false;
    engine.fogEnabled = false;
    engine.showInfo = false;
    // Space in magenta: a hole in the ground shows it, a shadow is black.
    engine.clearColour[0] = engine.clearColour[2] = 1.0f;
    engine.timeSpeedup = 1.0;
    engine.qualityLocked = true;
    engine.minQuality = engine.currentQuality = 0;
    engine.advanceFrame(10);

    // Over the day side, flying north-east and 2 degrees down.
    const Vector3d sun = moon->inverseRotationIn(nullptr).transformVector(-moon->worldPosition()).normalized();
    const Vector3d north(0.0, 1.0, 0.0);
    const Vector3d east = north.cross(sun).normalized();
    const Vector3d up = (sun + north * 0.4 + east * 0.3).normalized();
    const Vector3d level = ((north + east) - up * (north + east).dot(up)).normalized();
    const double pitch = flight.pitchDegrees * math::pi / 180.0;
    C3DObject& jet = *engine.player;
    jet.parent = moon;
    jet.position = up * (moon->radius + 3000.0);
    jet.orientation = lookRotation(level * std::cos(pitch) - up * std::sin(pitch), up);
    jet.speed = 0.0;
    engine.camera->parent = &jet;
    engine.camera->position = Vector3d();
    engine.camera->orientation = CDoubleQuaternion();
    for (int i = 0; i < 20; ++i) {
        engine.advanceFrame(10);
        engine.renderFrame(10);
    }
    // Down to 100 m over the ground, then 1 km/s until 10 m.
    jet.position += up * (100.0 - moon->distanceTo(engine.camera.get()));
    for (int i = 0; i < 5; ++i) {
        engine.advanceFrame(10);
        engine.renderFrame(10);
    }
    jet.speed = 1000.0;
    int worst = 0, worstFrame = -1, frames = 0;
    QImage worstImage;
    const int dt = 10;
    for (int i = 0; i < 200 && moon->distanceTo(engine.camera.get()) > 10.0; ++i, ++frames) {
        jet.move(C3DObject::Yaw, flight.turnDegreesPerFrame * math::pi / 180.0);
        engine.advanceFrame(dt);
        engine.renderFrame(dt);
        const QImage image = gl.grab();
        const int holes = spaceThroughTheGround(image);
        if (holes > worst) {
            worst = holes;
            worstFrame = i;
            worstImage = image;
        }
    }
    if (const char* dir = std::getenv("VELMORA_TEST_PICTURES"); dir && !worstImage.isNull())
        worstImage.save(QString::fromLocal8Bit(dir) + "/flight-cracks-" + flight.name + ".png");
    EXPECT_GT(frames, 50) << "the flight reached the ground too soon to say much (" << frames << " frames)";
    EXPECT_EQ(worst, 0) << "space seen through the ground, most in frame " << worstFrame << " of " << frames;
}

const Flight kFlights[] = {
    {"StraightOverTheMoon", "Moon", 0.0, 2.0},
    {"TurningOverMars", "Mars", -2.0, 0.5},
    {"TurningOverTheMoon", "Moon", -1.5, 2.0},
};

INSTANTIATE_TEST_SUITE_P(Bodies, FlightCracks, ::testing::ValuesIn(kFlights),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
