// The engine's frame run offscreen: an empty scene must draw (black) without
// touching anything that does not exist yet, and the help page freezes the clock.
#include "app/NyGameEngine.h"
#include "app/OffscreenGL.h"
#include "scene/C3DCamera.h"

#include <QThread>
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <cmath>

namespace {

struct EngineFixture : ::testing::Test {
    OffscreenGL gl{320, 200};
    NyGameEngine engine;

    void SetUp() override
    {
        ASSERT_TRUE(gl.valid()) << "no offscreen OpenGL";
        gl.makeCurrent();
        engine.desktopSizeOverride = QSize(1280, 1024);
        engine.initializeGL();
        engine.resizeGL(gl.width(), gl.height());
        // An empty world: a player with its camera, no bodies, no stars, no text.
        engine.player = std::make_unique<C3DObject>();
        engine.camera = std::make_unique<C3DCamera>();
        engine.camera->parent = engine.player.get();
        engine.camera->position = Vector3d(0, 0, 2);
        engine.showInfo = false;
        engine.worldLoaded = true;
    }
};

TEST_F(EngineFixture, EmptySceneDrawsBlackFrames)
{
    for (int i = 0; i < 5; ++i) {
        engine.advanceFrame(10);
        engine.renderFrame(10);
    }
    const QImage image = gl.grab();
    ASSERT_EQ(image.size(), QSize(320, 200));
    for (int y = 0; y < image.height(); y += 17)
        for (int x = 0; x < image.width(); x += 13)
            ASSERT_EQ(qRed(image.pixel(x, y)) + qGreen(image.pixel(x, y)) + qBlue(image.pixel(x, y)), 0);
    EXPECT_EQ(engine.viewWidth, 320);
    EXPECT_EQ(engine.viewHeight, 200);
}

TEST_F(EngineFixture, StereoGivesEachEyeHalfTheViewWhateverTheDesktop)
{
    // The split once subtracted half the desktop width from the view: 2-pixel
    // eyes in an ordinary window, negative widths in a small one.
    engine.stereo = true;
    for (QSize desktop : {QSize(400, 300), QSize(2560, 1440), QSize(640, 480), QSize(100, 100)}) {
        engine.desktopSizeOverride = desktop;
        engine.renderFrame(10);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << desktop.width();
        EXPECT_EQ(engine.viewWidth, 160) << desktop.width();
        EXPECT_EQ(engine.viewHeight, 200) << desktop.width();
        EXPECT_EQ(engine.currentEye, 2);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 160) << desktop.width(); // the right eye starts mid-view
        EXPECT_EQ(viewport[2], 160) << desktop.width();
    }
}

TEST_F(EngineFixture, ClockAdvancesWithSpeedupAndFreezesOnHelpPage)
{
    engine.julianDate = 2451545.0;
    engine.timeSpeedup = 86400.0; // one simulated day per real second
    engine.advanceFrame(500);
    EXPECT_NEAR(engine.julianDate, 2451545.5, 1e-9);

    engine.advanceFrame(0);
    EXPECT_NEAR(engine.julianDate, 2451545.5, 1e-9);

    engine.showHelp = true;
    engine.frameTimer.restart();
    const qint64 started = engine.frameTimer.msecsSinceReference();
    QThread::msleep(30);
    engine.paintGL();
    EXPECT_NEAR(engine.julianDate, 2451545.5, 1e-12);
    // The help frame restarted the frame clock: the time spent on the page is
    // not handed to the next frame.
    EXPECT_GE(engine.frameTimer.msecsSinceReference(), started + 30);
}

TEST_F(EngineFixture, CameraFrustumPlanesFollowTheView)
{
    engine.viewWidth = 800;
    engine.viewHeight = 400;
    engine.fieldOfView = 60.0;
    engine.updateCameraFrustum();
    const C3DCamera& c = *engine.camera;
    EXPECT_DOUBLE_EQ(c.fovY, 60.0);
    // Twice as wide as high: the half-width's tangent doubles, not the angle.
    const double fovX = 2.0 * std::atan(2.0 * std::tan(M_PI / 6.0)) * 180.0 / M_PI;
    EXPECT_NEAR(c.fovX, fovX, 1e-9);
    // Identity orientation: looking along -z, up +y, right +x.
    EXPECT_NEAR(c.forward.z, -1.0, 1e-12);
    EXPECT_NEAR(c.up.y, 1.0, 1e-12);
    EXPECT_NEAR(c.right.x, 1.0, 1e-12);
    // Left plane normal: forward + right / tan(h), h widened by half a degree.
    const double h = (fovX + 1.0) * M_PI / 360.0;
    const Vector3d left = (Vector3d(0, 0, -1) + Vector3d(1, 0, 0) / std::tan(h)).normalized();
    EXPECT_NEAR(c.planeNormals[1].x, left.x, 1e-12);
    EXPECT_NEAR(c.planeNormals[1].z, left.z, 1e-12);
    EXPECT_NEAR(c.planeNormals[3].y, -c.planeNormals[4].y, 1e-12);
}

} // namespace
