// The Catmull-Rom blend the terrain areas, the height pictures and the data
// builder share: through every sample, exact on a ramp, and with no kink where
// one cell hands over to the next (the crease bilinear blending leaves there).
#include "scene/CatmullRom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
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

// The blend works on two numbers at a time (both directions' weights, two
// rows); its result is the plain one, bit for bit: each direction's weights
// on their own, each row summed over its columns in turn, then the rows.
TEST(CatmullRom, TwoAtATimeGivesThePlainSumsBitForBit)
{
    const auto plain = [](const double(&m)[4][4], double fu, double fv) {
        const auto weightsOf = [](double t, double w[4]) {
            const double t2 = t * t, t3 = t2 * t;
            w[0] = 0.5 * (-t3 + 2.0 * t2 - t);
            w[1] = 0.5 * (3.0 * t3 - 5.0 * t2 + 2.0);
            w[2] = 0.5 * (-3.0 * t3 + 4.0 * t2 + t);
            w[3] = 0.5 * (t3 - t2);
        };
        double wu[4], wv[4];
        weightsOf(fu, wu);
        weightsOf(fv, wv);
        double sum = 0.0;
        for (int b = 0; b < 4; ++b) {
            double row = 0.0;
            for (int a = 0; a < 4; ++a)
                row += wu[a] * m[b][a];
            sum += wv[b] * row;
        }
        return sum;
    };
    // Rows and columns all different, so a swapped row, column or direction shows.
    double m[4][4], columns[4][4], negativeZeros[4][4];
    for (int b = 0; b < 4; ++b)
        for (int a = 0; a < 4; ++a) {
            m[b][a] = std::sin(1.0 + 4 * b + a) * 1000.0 + 1e-7 * a;
            columns[a][b] = m[b][a];
            negativeZeros[b][a] = -0.0;
        }
    struct Case {
        double fu, fv;
    };
    const Case cases[] = {{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0},      {0.5, 0.5},
                          {0.1, 0.9}, {0.9, 0.1}, {0.377, 0.6181}, {1e-300, 0.999999}};
    for (const Case& c : cases) {
        const double want = plain(m, c.fu, c.fv);
        const double byRows = catmull_rom::blend(m, c.fu, c.fv);
        const double byColumns = catmull_rom::blendColumns(columns, c.fu, c.fv);
        EXPECT_EQ(std::memcmp(&byRows, &want, sizeof want), 0)
            << c.fu << ", " << c.fv << ": " << byRows << " / " << want;
        EXPECT_EQ(std::memcmp(&byColumns, &want, sizeof want), 0) << c.fu << ", " << c.fv;
        const double zero = catmull_rom::blend(negativeZeros, c.fu, c.fv);
        const double wantZero = plain(negativeZeros, c.fu, c.fv);
        EXPECT_EQ(std::signbit(zero), std::signbit(wantZero)) << c.fu << ", " << c.fv;
    }
}

} // namespace
