// The sea's caustics follow the clock, and the limb halo turns to the dusk
// colour only near the terminator.
#include "bodies/NyPlanet.h"

#include <gtest/gtest.h>

namespace {

TEST(Caustics, FrameFollowsTheClockNotTheFrameRate)
{
    struct Case {
        double seconds;
        int frame;
    } cases[] = {
        {0.0, 0}, {-3.0, 0}, {0.049, 0}, {0.05, 1}, {1.0, 20}, {1.6, 0}, {1.65, 1}, {100.0, 2000 % 32},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NyPlanet::causticFrameAt(c.seconds), c.frame) << c.seconds;
    // One second of frames at 3 and at 100 frames per second ends on the same picture.
    int slow = 0, fast = 0;
    for (int i = 1; i <= 3; ++i)
        slow = NyPlanet::causticFrameAt(i / 3.0);
    for (int i = 1; i <= 100; ++i)
        fast = NyPlanet::causticFrameAt(i / 100.0);
    EXPECT_EQ(slow, fast);
}

TEST(AtmosphereHalo, DuskColourOnlyNearTheTerminator)
{
    struct Case {
        const char* what;
        double sunCosine;
        double day;
    } cases[] = {
        {"sun overhead", 1.0, 1.0},
        {"sun 30 degrees high (the limb seen from noon)", 0.5, 1.0},
        {"sun 11.5 degrees high", 0.2, 1.0},
        {"sun 6 degrees high: half dusk", 0.1, 0.5},
        {"at the terminator", 0.0, 0.0},
        {"just past it", -0.1, 0.5},
        {"night", -1.0, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(NyPlanet::atmosphereDayWeight(c.sunCosine), c.day, 1e-12) << c.what;
}

} // namespace
