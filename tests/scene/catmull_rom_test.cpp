// The Catmull-Rom blend the terrain areas, the height pictures and the data
// builder share: through every sample, exact on a ramp, and with no kink where
// one cell hands over to the next (the crease bilinear blending leaves there).
#include "scene/CatmullRom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// An irregular row of samples, repeated on every row of the grid.
const std::vector<double> kRow = {3.0, -1.0, 4.0, 1.5, -5.0, 9.0, 2.0, 6.0};

double rowAt(double u)
{
    return catmull_rom::at(u, 2.5, [](long long c, long long) {
        const long long n = static_cast<long long>(kRow.size());
        return kRow[static_cast<std::size_t>(((c % n) + n) % n)];
    });
}

TEST(CatmullRom, WeightsSumToOneAndPickTheSampleAtItsPlace)
{
    for (double t : {0.0, 0.1, 0.25, 0.5, 0.77, 1.0}) {
        double w[4];
        catmull_rom::weights(t, w);
        EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], 1.0, 1e-12) << t;
    }
    double w[4];
    catmull_rom::weights(0.0, w);
    EXPECT_EQ(w[1], 1.0);
    EXPECT_EQ(w[0] + w[2] + w[3], 0.0);
    for (int c = 0; c < static_cast<int>(kRow.size()); ++c)
        EXPECT_NEAR(rowAt(c), kRow[c], 1e-12) << "through sample " << c;
}

TEST(CatmullRom, ExactOnARampInBothDirections)
{
    const auto ramp = [](long long c, long long r) { return 2.0 * c - 3.0 * r + 1.0; };
    for (double u : {0.3, 1.5, 4.9})
        for (double v : {-2.25, 0.0, 7.6})
            EXPECT_NEAR(catmull_rom::at(u, v, ramp), 2.0 * u - 3.0 * v + 1.0, 1e-9) << u << ", " << v;
}

TEST(CatmullRom, SlopeRunsOnAcrossEverySample)
{
    // The slope just before and just after each sample agree; a bilinear blend
    // of the same samples changes its slope there by a whole step.
    const double h = 1e-6;
    for (int c = 1; c + 1 < static_cast<int>(kRow.size()); ++c) {
        const double before = (rowAt(c) - rowAt(c - h)) / h;
        const double after = (rowAt(c + h) - rowAt(c)) / h;
        EXPECT_NEAR(before, after, 1e-3) << "at sample " << c;
        const double linearKink = (kRow[c + 1] - kRow[c]) - (kRow[c] - kRow[c - 1]);
        EXPECT_GT(std::fabs(linearKink), 1.0) << "the samples themselves bend at " << c;
    }
}

} // namespace
