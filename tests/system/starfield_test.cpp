// The star field: the same sky on every construction, every star on the
// sphere, the generator's draws used in the right order.
#include "scene/Random.h"
#include "system/Starfield.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

Vector3d star(const Starfield& field, int i)
{
    return {field.stars[3 * i], field.stars[3 * i + 1], field.stars[3 * i + 2]};
}

TEST(StarfieldStars, SameSkyOnEveryConstruction)
{
    auto first = std::make_unique<Starfield>();
    // Whatever ran on the generator in between must not matter.
    std::srand(99);
    for (int i = 0; i < 17; ++i)
        random15();
    auto second = std::make_unique<Starfield>();
    EXPECT_EQ(first->stars, second->stars);
}

TEST(StarfieldStars, EveryStarOnTheSphere)
{
    auto field = std::make_unique<Starfield>();
    // Three float components each off by half an ulp (about 0.004 at 1e5).
    const double tolerance = 0.02;
    for (int i = 0; i < Starfield::starCount; ++i)
        ASSERT_NEAR(star(*field, i).length(), Starfield::sphereRadius, tolerance) << "star " << i;
}

TEST(StarfieldStars, DrawsTakenInOrderAndStoredReversed)
{
    auto field = std::make_unique<Starfield>();
    std::srand(123);
    for (int i = 0; i < 3; ++i) {
        const double r1 = randomRange(-1000.0, 1000.0);
        const double r2 = randomRange(-1000.0, 1000.0);
        const double r3 = randomRange(-1000.0, 1000.0);
        const Vector3d expected = Vector3d(r3, r2, r1).normalized() * Starfield::sphereRadius;
        const Vector3d got = star(*field, i);
        EXPECT_NEAR(got.x, expected.x, 0.01) << "star " << i;
        EXPECT_NEAR(got.y, expected.y, 0.01) << "star " << i;
        EXPECT_NEAR(got.z, expected.z, 0.01) << "star " << i;
    }
}

TEST(StarfieldStars, SpreadOverTheWholeSky)
{
    // A generator used with the wrong range piles the stars into one corner;
    // an even field has its centre of mass near the eye and stars in every octant.
    auto field = std::make_unique<Starfield>();
    Vector3d sum;
    int octants[8] = {};
    for (int i = 0; i < Starfield::starCount; ++i) {
        const Vector3d s = star(*field, i);
        sum += s;
        ++octants[(s.x > 0 ? 1 : 0) + (s.y > 0 ? 2 : 0) + (s.z > 0 ? 4 : 0)];
    }
    const Vector3d mean = sum / Starfield::starCount;
    EXPECT_LT(mean.length(), 0.05 * Starfield::sphereRadius);
    for (int count : octants)
        EXPECT_GT(count, Starfield::starCount / 16);
}

} // namespace
