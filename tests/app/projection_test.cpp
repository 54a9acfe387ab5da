#include "app/Projection.h"
#include <gtest/gtest.h>
#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

TEST(Projection, MonoIsSymmetricAndIndependentOfScreenDistance)
{
    for (double screen : {0.5, 4.0, 100.0}) {
        ProjectionSettings s;
        s.viewWidth = 800;
        s.viewHeight = 600;
        s.screenDistance = screen;
        const FrustumBounds f = projectionFrustum(s);
        const double a = 45.0 * pi / 360.0;
        EXPECT_NEAR(f.top, 1000.0 * std::tan(a), 1e-9);
        EXPECT_NEAR(f.bottom, -f.top, 1e-12);
        // Square pixels: the half-width is the half-height times the aspect.
        EXPECT_NEAR(f.right, 1000.0 * std::tan(a) * 800.0 / 600.0, 1e-9);
        EXPECT_NEAR(f.left, -f.right, 1e-12);
        EXPECT_EQ(f.zNear, 1000.0);
        EXPECT_EQ(f.zFar, 1.6e8);
    }
}

TEST(Projection, WideWindowsKeepTheAspectAndStayOrdered)
{
    // A 90 degree view on a 1600 x 800 window once gave bounds near 1.6e19 and
    // wider windows mirrored the picture (left > right).
    struct Case {
        int w, h;
        double fov;
    } cases[] = {{1600, 800, 90.0}, {2520, 1080, 90.0}, {2400, 1000, 90.0}, {4000, 600, 90.0}, {1600, 700, 45.0}};
    for (const auto& c : cases) {
        ProjectionSettings s;
        s.viewWidth = c.w;
        s.viewHeight = c.h;
        s.fieldOfView = c.fov;
        const FrustumBounds f = projectionFrustum(s);
        EXPECT_LT(f.left, f.right) << c.w << "x" << c.h;
        EXPECT_NEAR((f.right - f.left) / (f.top - f.bottom), double(c.w) / c.h, 1e-12) << c.w << "x" << c.h;
        EXPECT_NEAR(f.top, 1000.0 * std::tan(c.fov * pi / 360.0), 1e-9);
    }
}

TEST(Projection, HorizontalFieldOfViewScalesTheTangent)
{
    struct Case {
        double vertical, aspect, horizontal;
    } cases[] = {
        {90.0, 1.0, 90.0},
        {90.0, 2.0, 2.0 * std::atan(2.0) * 180.0 / pi},
        {60.0, 2.0, 2.0 * std::atan(2.0 * std::tan(pi / 6.0)) * 180.0 / pi},
        {10.0, 21.0 / 9.0, 2.0 * std::atan(21.0 / 9.0 * std::tan(5.0 * pi / 180.0)) * 180.0 / pi},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(horizontalFieldOfView(c.vertical, c.aspect), c.horizontal, 1e-9) << c.vertical << " " << c.aspect;
    // However wide the window, the view stays below a half-turn.
    EXPECT_LT(horizontalFieldOfView(90.0, 100.0), 180.0);
}

TEST(Projection, NearRangeDependsOnDepthBits)
{
    struct Case {
        int bits;
        double zNear;
    } cases[] = {{24, 0.2}, {32, 0.2}, {16, 10.0}};
    for (const auto& c : cases) {
        ProjectionSettings s;
        s.farRange = false;
        s.depthBits = c.bits;
        const FrustumBounds f = projectionFrustum(s);
        EXPECT_EQ(f.zNear, c.zNear) << c.bits;
        EXPECT_EQ(f.zFar, 160000.0) << c.bits;
    }
}

TEST(Projection, StereoEyesAreShiftedTowardsEachOther)
{
    // Defaults: separation 0.1 m, screen 4 m. At the near plane the left eye's
    // frustum moves right by 0.05 * near / 4, the right eye's left by as much.
    ProjectionSettings mono;
    mono.viewWidth = 640;
    mono.viewHeight = 400;
    const FrustumBounds m = projectionFrustum(mono);
    const double shift = 0.05 * 1000.0 / 4.0;
    for (int eye : {1, 2}) {
        ProjectionSettings s = mono;
        s.eye = eye;
        const FrustumBounds f = projectionFrustum(s);
        const double expected = eye == 1 ? shift : -shift;
        EXPECT_NEAR(f.left - m.left, expected, 1e-9) << eye;
        EXPECT_NEAR(f.right - m.right, expected, 1e-9) << eye;
        EXPECT_EQ(f.top, m.top);
    }
    EXPECT_EQ(eyeOffset(0, 0.1), 0.0);
    EXPECT_EQ(eyeOffset(1, 0.1), -0.05);
    EXPECT_EQ(eyeOffset(2, 0.1), 0.05);
}

} // namespace
