// The demo world flown through the engine's own frame, fast and low over the
// airless Moon: the jet moves on its own speed, the terrain splits and merges
// under it every frame, and no frame may show the black of space through the
// ground.
#include "app/NyGameEngine.h"
#include "app/OffscreenGL.h"
#include "bodies/NyPlanet.h"
#include "planet_scene.h"
#include "scene/C3DCamera.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FlightCracks, NoFrameOfAFastLowFlightShowsSpaceThroughTheGround)
{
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
    auto* moon = dynamic_cast<NyPlanet*>(engine.system.findBody("Moon"));
    ASSERT_TRUE(moon);
    engine.showInfo = false;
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
    const double pitch = 2.0 * 3.14159265358979 / 180.0;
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
    const int dt = 10;
    for (int i = 0; i < 200 && moon->distanceTo(engine.camera.get()) > 10.0; ++i, ++frames) {
        engine.advanceFrame(dt);
        engine.renderFrame(dt);
        const QImage image = gl.grab();
        // Below the horizon of each column (where the ground starts, four lit
        // pixels in a row; stars are single points) nothing may be black.
        int holes = 0;
        for (int x = 0; x < width; ++x) {
            auto black = [&](int y) {
                const QRgb p = image.pixel(x, y);
                return (qRed(p) | qGreen(p) | qBlue(p)) == 0;
            };
            int top = 0;
            while (top + 3 < height && (black(top) || black(top + 1) || black(top + 2) || black(top + 3)))
                ++top;
            for (int y = top; y < height; ++y)
                holes += black(y) ? 1 : 0;
        }
        if (holes > worst) {
            worst = holes;
            worstFrame = i;
        }
    }
    EXPECT_GT(frames, 50) << "the flight reached the ground too soon to say much";
    EXPECT_EQ(worst, 0) << "black pixels below the horizon, most in frame " << worstFrame << " of " << frames;
}

} // namespace
