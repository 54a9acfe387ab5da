// A sphere straight ahead must look round in any window shape and at any field
// of view: the projection keeps square pixels.
#include "app/NyGameEngine.h"
#include "app/OffscreenGL.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Size of the lit bounding box in pixels; both stay zero when nothing is lit.
struct Extent {
    int width = 0;
    int height = 0;
};

// The bounding box of the pixels that are not black.
Extent litExtent(const QImage& image)
{
    // Minimums start past the far edge and maximums at −1, so the first lit pixel sets all four
    // and maxX < 0 afterwards means none was found.
    int minX = image.width(), maxX = -1, minY = image.height(), maxY = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGreen(image.pixel(x, y)) > 127) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    if (maxX < 0)
        return {};
    // The bounds are inclusive: columns 10 to 19 give a width of 10.
    return {maxX - minX + 1, maxY - minY + 1};
}

TEST(ProjectionRound, SphereAheadIsRoundAtEveryAspectAndFieldOfView)
{
    struct Window {
        const char* name;
        int w, h;
    } windows[] = {{"4:3", 400, 300}, {"16:9", 480, 270}, {"21:9", 630, 270}, {"2.4:1", 600, 250}};
    for (const Window& window : windows) {
        OffscreenGL gl(window.w, window.h);
        ASSERT_TRUE(gl.valid()) << "no offscreen OpenGL";
        gl.makeCurrent();
        NyGameEngine engine;
        engine.initializeGL();
        engine.resizeGL(window.w, window.h);
        // Each field of view reuses one context and engine, so every setting the projection reads
        // is set again before each draw.
        for (double fov : {10.0, 45.0, 90.0}) {
            engine.fieldOfView = fov;
            engine.viewWidth = window.w;
            engine.viewHeight = window.h;
            engine.currentEye = 0;
            engine.farProjection = 1;
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            engine.setProjection();
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glDisable(GL_LIGHTING);
            glDisable(GL_CULL_FACE);
            glColor3f(1, 1, 1);
            // A sphere whose outline spans 60 % of the view's height.
            const double distance = 1.0e5;
            // fov × π / 360 is half the vertical angle in radians; the outline's tangent is 0.6 of
            // its tangent.
            const double tanOutline = 0.6 * std::tan(fov * std::numbers::pi / 360.0);
            // An outline at angle a needs radius d·sin(a): at 90° the tangent is 1, tanOutline 0.6
            // and the radius about 51 450.
            const double radius = distance * std::sin(std::atan(tanOutline));
            glTranslated(0, 0, -distance);
            GLUquadric* quadric = gluNewQuadric();
            gluSphere(quadric, radius, 96, 48);
            gluDeleteQuadric(quadric);
            glFinish();
            const Extent e = litExtent(gl.grab());
            ASSERT_GT(e.height, 0) << window.name << " at " << fov;
            EXPECT_NEAR(double(e.width) / e.height, 1.0, 0.02)
                << window.name << " at " << fov << " degrees: " << e.width << " x " << e.height;
            // The outline spans 0.6 of the height: 180 pixels in a 300-pixel window, within 3.
            EXPECT_NEAR(e.height, 0.6 * window.h, 3.0) << window.name << " at " << fov;
        }
    }
}

} // namespace
