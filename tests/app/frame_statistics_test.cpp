#include "app/FrameStatistics.h"
#include <gtest/gtest.h>

namespace {

// Runs `passes` passes of dt each, starting from a fresh counter, and returns the
// quality after the pass that crosses one second.
struct QualityCase {
    const char* what;
    int dtMs;
    int passes;
    int startQuality;
    int minQuality;
    bool locked;
    int expectedQuality;
};

class AdaptiveQuality : public ::testing::TestWithParam<QualityCase> { };

TEST_P(AdaptiveQuality, OneStepPerSecond)
{
    const QualityCase& c = GetParam();
    FrameStatistics stats;
    int quality = c.startQuality;
    int evaluations = 0;
    for (int i = 0; i < c.passes; ++i)
        evaluations += stats.addPass(c.dtMs, quality, c.minQuality, c.locked) ? 1 : 0;
    EXPECT_EQ(evaluations, 1) << c.what;
    EXPECT_EQ(quality, c.expectedQuality) << c.what;
}

// 40 ms per pass: the 25th pass brings the total to 1000 ms while 24 passes have
// been counted (the crossing pass counts towards the next second): 24 fps.
// 25 passes counted in exactly 1000 ms is exactly 25 fps and changes nothing.
INSTANTIATE_TEST_SUITE_P(Rates, AdaptiveQuality,
                         ::testing::Values(QualityCase{"fast (100 fps) raises", 10, 100, 2, 0, false, 3},
                                           QualityCase{"slow (5 fps) lowers", 200, 5, 2, 0, false, 1},
                                           QualityCase{"24 fps keeps", 40, 25, 2, 0, false, 2},
                                           QualityCase{"never above perfect", 10, 100, 5, 0, false, 5},
                                           QualityCase{"never below the minimum", 200, 5, 3, 3, false, 3},
                                           QualityCase{"locked stays at the minimum", 10, 100, 4, 1, true, 1},
                                           QualityCase{"locked pulls up to the minimum", 200, 5, 0, 2, true, 2}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(AdaptiveQualityBoundary, ExactlyTwentyFiveAndTwelveChangeNothing)
{
    // After an evaluation the crossing pass is the first of the new second. Then
    // (rate - 1) passes of dt plus one closing pass make exactly 1000 ms with
    // exactly `rate` passes counted.
    struct Case {
        int rate;
        int dt;
    } cases[] = {{25, 40}, {12, 80}};
    for (const auto& c : cases) {
        FrameStatistics stats;
        int quality = 2;
        ASSERT_TRUE(stats.addPass(1000, quality, 0, false));
        quality = 2;
        int elapsed = 0;
        for (int i = 0; i < c.rate - 1; ++i, elapsed += c.dt)
            ASSERT_FALSE(stats.addPass(c.dt, quality, 0, false));
        ASSERT_TRUE(stats.addPass(1000 - elapsed, quality, 0, false));
        EXPECT_FLOAT_EQ(stats.fps, float(c.rate)) << c.rate;
        EXPECT_EQ(quality, 2) << c.rate;
    }
}

TEST(AdaptiveQualityBoundary, CountersRestartAfterEvaluation)
{
    FrameStatistics stats;
    int quality = 0;
    EXPECT_TRUE(stats.addPass(1500, quality, 0, false)); // 0 passes counted: 0 fps
    EXPECT_EQ(quality, 0);
    EXPECT_FALSE(stats.addPass(999, quality, 0, false));
    EXPECT_TRUE(stats.addPass(1, quality, 0, false));
    EXPECT_FLOAT_EQ(stats.fps, 2.0f); // the two passes before the crossing one
}

} // namespace
