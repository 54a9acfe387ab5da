// The star field drawn offscreen: nothing at alpha 0, white points otherwise,
// the same picture wherever the camera is, a different one when it turns, and
// never hidden by depth already in the buffer.
#include "app/NyGameEngine.h"
#include "app/OffscreenGL.h"
#include "scene/C3DCamera.h"
#include "support/GLState.h"
#include "system/Starfield.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <memory>

namespace {

struct StarfieldDraw : ::testing::Test {
    OffscreenGL gl{200, 200};
    std::unique_ptr<Starfield> field = std::make_unique<Starfield>();
    C3DCamera camera;

    void SetUp() override
    {
        ASSERT_TRUE(gl.valid()) << "no offscreen OpenGL";
        gl.makeCurrent();
        glViewport(0, 0, gl.width(), gl.height());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, 1.0, 1000.0, 1.6e8); // the scene's far depth range
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // What a frame may have left: lit, fogged (black fog, close by),
        // depth-tested against a depth nearer than any star.
        GLState left;
        left.fog = true;
        left.depthFunc = GL_NEVER;
        left.apply();
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogf(GL_FOG_START, 0.0f);
        glFogf(GL_FOG_END, 1.0f);
    }

    QImage drawn(float alpha)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        field->drawWithAlpha(&camera, alpha);
        return gl.grab();
    }

    static int litPixels(const QImage& image)
    {
        int lit = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qRed(image.pixel(x, y)) + qGreen(image.pixel(x, y)) + qBlue(image.pixel(x, y)) > 0)
                    ++lit;
        return lit;
    }
};

TEST_F(StarfieldDraw, AlphaZeroOrBelowDrawsNothing)
{
    EXPECT_EQ(litPixels(drawn(0.0f)), 0);
    EXPECT_EQ(litPixels(drawn(-0.5f)), 0);
}

TEST_F(StarfieldDraw, WhitePointsWhateverStateWasLeft)
{
    const QImage image = drawn(1.0f);
    // About a twentieth of the sky is in a 45 degree view: hundreds of stars.
    EXPECT_GT(litPixels(image), 100);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) > 0) {
                EXPECT_EQ(image.pixel(x, y), qRgb(255, 255, 255));
                y = image.height();
                break;
            }
    double modelview[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(modelview[i], (i % 5 == 0) ? 1.0 : 0.0);
}

TEST_F(StarfieldDraw, HalfAlphaBlendsWithWhatIsBehind)
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const QImage image = drawn(0.5f);
    int half = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int red = qRed(image.pixel(x, y));
            EXPECT_TRUE(red == 0 || std::abs(red - 128) <= 1) << red;
            half += red > 0 ? 1 : 0;
        }
    EXPECT_GT(half, 100);
}

TEST_F(StarfieldDraw, FollowsTheTurnNotThePosition)
{
    const QImage atHome = drawn(1.0f);
    // Far away (in a parent frame, too): the stars stay where they were.
    C3DObject ship;
    ship.setPosition(Vector3d(1.5e11, -3e9, 7e7));
    camera.setParent(&ship);
    camera.setPosition(Vector3d(12.0, 5e6, -400.0));
    EXPECT_EQ(drawn(1.0f), atHome);

    // A turn of the parent turns the sky.
    ship.orientation = CDoubleQuaternion::fromAxisAngle(Vector3d(0, 1, 0), 0.5);
    EXPECT_NE(drawn(1.0f), atHome);
}

TEST_F(StarfieldDraw, NotHiddenByNearerDepth)
{
    const int expected = litPixels(drawn(1.0f));
    glClearColor(0, 0, 0, 1);
    glClearDepth(0.0); // everything already "in front"
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    field->drawWithAlpha(&camera, 1.0f);
    EXPECT_EQ(litPixels(gl.grab()), expected);
}

TEST_F(StarfieldDraw, TakesTheFramesAlpha)
{
    camera.frame.starfieldAlpha = 0.0f;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    field->draw(&camera);
    EXPECT_EQ(litPixels(gl.grab()), 0);
    camera.frame.starfieldAlpha = 1.0f;
    field->draw(&camera);
    EXPECT_GT(litPixels(gl.grab()), 100);
}

} // namespace
