/*
 * Checks the star field's alpha for a viewer near a planet 1e11 m from a star at the origin. Alpha
 * stays 1 on the night side and beyond radius plus range; full daylight gives 1 - 1.2 = -0.2. The
 * sun flag makes the night side fade like day.
 */
#include "app/StarFading.h"
#include <gtest/gtest.h>

namespace {

TEST(StarFading, DaySideNightSideAndAboveTheAtmosphere)
{
    const Vector3d planet(1.0e11, 0, 0); // the star is at the origin, towards -x
    const double radius = 6.0e6, range = 6.0e4;
    struct Case {
        const char* what;
        Vector3d offset;
        bool sun;
        float alpha;
    } cases[] = {
        // Ground level on the day side: t = 1, k = 1, v clamped to 1: 1 - 1.2.
        {"noon on the ground", Vector3d(-radius, 0, 0), false, -0.2f},
        {"midnight on the ground", Vector3d(radius, 0, 0), false, 1.0f},
        {"dusk on the ground", Vector3d(0, radius, 0), false, 1.0f - 1.2f},
        {"noon at half the range", Vector3d(-radius - range / 2, 0, 0), false, 1.0f - 1.2f},
        {"quarter light at half the range", Vector3d(0, radius + range / 2, 0), false, 1.0f - 1.2f * 0.5f},
        {"above the atmosphere", Vector3d(-radius - 2 * range, 0, 0), false, 1.0f},
        {"a sun's night side fades like a day", Vector3d(radius, 0, 0), true, -0.2f},
    };
    // At half the range, light at the terminator halves the fade: 1 - 0.6 = 0.4.
    for (const auto& c : cases)
        EXPECT_NEAR(starfieldAlphaInAtmosphere(planet, planet + c.offset, radius, range, c.sun), c.alpha, 1e-5)
            << c.what;
}

} // namespace
