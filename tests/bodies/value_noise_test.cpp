// Value noise: the shuffled table, the byte-wise lattice hash and the
// smoothstep blend, which at integer cells must give the lattice value itself.
#include "bodies/ValueNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace {

ValueNoise withTable(int dimensions, const std::array<std::uint8_t, 256>& table)
{
    ValueNoise n;
    n.dimensions = dimensions;
    n.permutation = table;
    return n;
}

std::array<std::uint8_t, 256> identityTable()
{
    std::array<std::uint8_t, 256> t{};
    std::iota(t.begin(), t.end(), 0);
    return t;
}

std::array<std::uint8_t, 256> reversedTable()
{
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = std::uint8_t(255 - i);
    return t;
}

double fromHash(int h)
{
    return (h % 256) * 2.0 / 256.0 - 1.0;
}

} // namespace

TEST(ValueNoise, Seed1234ShufflesTheSameTableEveryTime)
{
    ValueNoise a;
    a.initNoise(3, 1234);
    // Expected entries come from an independent emulation of the C library's
    // generator (glibc's additive feedback generator, top 15 bits per draw).
    const std::uint8_t head[16] = {154, 127, 124, 119, 88, 225, 246, 4, 226, 223, 51, 24, 162, 34, 107, 55};
    const std::uint8_t tail[4] = {238, 137, 214, 13};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(a.permutation[i], head[i]) << "entry " << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a.permutation[252 + i], tail[i]) << "entry " << 252 + i;

    std::array<std::uint8_t, 256> sorted = a.permutation;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, identityTable()) << "the table must stay a permutation";

    ValueNoise b;
    b.initNoise(3, 1234);
    EXPECT_EQ(a.permutation, b.permutation);
    ValueNoise other;
    other.initNoise(3, 4321);
    EXPECT_NE(a.permutation, other.permutation);

    EXPECT_EQ(a.dimensions, 3);
    ValueNoise wide;
    wide.initNoise(7, 1);
    EXPECT_EQ(wide.dimensions, 4);
}

TEST(ValueNoise, LatticeValueHashesEveryByteInArgumentOrder)
{
    const ValueNoise identity = withTable(4, identityTable());
    const ValueNoise reversed = withTable(4, reversedTable());
    struct Case {
        const ValueNoise* noise;
        std::uint32_t a, b, c, d;
        int hash;
        const char* why;
    } cases[] = {
        {&identity, 0, 0, 0, 0, 0, "the origin is the table's first entry"},
        {&identity, 1, 2, 3, 4, 10, "one byte each: the four are chained"},
        {&identity, 256, 0, 0, 0, 1, "a second byte takes a second round"},
        {&identity, 0x01000000u, 0, 0, 0, 1, "the top byte takes four rounds"},
        // With P(x) = 255 − x the nesting order shows: d is looked up first.
        {&reversed, 0, 0, 0, 1, 255 + 1, "d innermost"},
        {&reversed, 1, 0, 0, 0, 255 + 255, "a outermost"},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.noise->latticeValue(c.a, c.b, c.c, c.d), fromHash(c.hash)) << c.why;

    ValueNoise seeded;
    seeded.initNoise(3, 1234);
    EXPECT_DOUBLE_EQ(seeded.latticeValue(0, 0, 0, 0), seeded.permutation[0] * 2.0 / 256.0 - 1.0);
}

TEST(ValueNoise, IntegerCoordinatesGiveTheLatticeValueOfTheCell)
{
    ValueNoise n;
    n.initNoise(3, 1234);
    const double cells[][3] = {{0, 0, 0}, {5, 17, 300}, {-1, 0, 0}, {-4096, 2048, -7}, {8388608, -8388608, 12}};
    for (const auto& c : cells) {
        const auto wrap = [](double v) { return std::uint32_t(v < 0 ? 4294967296.0 + v : v); };
        const double expected = std::clamp(n.latticeValue(wrap(c[0]), wrap(c[1]), wrap(c[2]), 0), -0.99999, 0.99999);
        EXPECT_DOUBLE_EQ(n.noiseAt(c[0], c[1], c[2]), expected) << c[0] << " " << c[1] << " " << c[2];
    }
    // The whole-cell query is the same number, with fewer coordinates read
    // where the noise has fewer dimensions.
    const std::int32_t wholeCells[][3] = {
        {0, 0, 0}, {5, 17, 300}, {-1, 0, 0}, {-4096, 2048, -7}, {8388608, -8388608, 12}, {INT32_MIN, INT32_MAX, -1}};
    for (int dimensions : {1, 2, 3}) {
        n.dimensions = dimensions;
        for (const auto& c : wholeCells)
            EXPECT_EQ(n.noiseAtCell(c[0], c[1], c[2]), n.noiseAt(c[0], c[1], c[2]))
                << dimensions << " dimensions at " << c[0] << " " << c[1] << " " << c[2];
    }
    n.dimensions = 3;
    // Coordinates wrap modulo 2^32.
    EXPECT_DOUBLE_EQ(n.noiseAt(4294967296.0 + 5.0, 17.0, 300.0), n.noiseAt(5.0, 17.0, 300.0));
    EXPECT_DOUBLE_EQ(n.noiseAt(-4294967296.0 - 1.0, 0.0, 0.0), n.noiseAt(-1.0, 0.0, 0.0));
}

// Noise of four dimensions asked at three coordinates takes the fourth as 0:
// the same numbers as three dimensions, between lattice points and on them.
TEST(ValueNoise, ThreeCoordinatesOfFourDimensionsTakeTheFourthAsZero)
{
    ValueNoise three;
    three.initNoise(3, 1234);
    ValueNoise four;
    four.initNoise(4, 1234);
    ASSERT_EQ(four.dimensions, 4);
    const double points[][3] = {
        {0.0, 0.0, 0.0}, {5.0, 17.0, 300.0}, {0.25, 0.5, 0.75}, {-3.5, 2.125, 9.0}, {1e6 + 0.5, -7.25, 3.0}};
    for (const auto& p : points)
        EXPECT_EQ(four.noiseAt(p[0], p[1], p[2]), three.noiseAt(p[0], p[1], p[2]))
            << p[0] << " " << p[1] << " " << p[2];
}

TEST(ValueNoise, BlendsBetweenLatticePointsAndStaysInsideTheLimits)
{
    const ValueNoise line = withTable(1, identityTable());
    const double x0 = line.latticeValue(3, 0, 0, 0);
    const double x1 = line.latticeValue(4, 0, 0, 0);
    const double x[] = {3.5};
    EXPECT_DOUBLE_EQ(line.noiseAt(x), 0.5 * (x0 + x1));
    const double quarter[] = {3.25};
    const double w = 0.25 * 0.25 * (3.0 - 2.0 * 0.25);
    EXPECT_NEAR(line.noiseAt(quarter), (1 - w) * x0 + w * x1, 1e-15);

    // Two dimensions: the centre of a lattice square is the mean of its corners.
    const ValueNoise plane = withTable(2, reversedTable());
    const double centre[] = {10.5, 20.5};
    const double mean = (plane.latticeValue(10, 20, 0, 0) + plane.latticeValue(11, 20, 0, 0) +
                         plane.latticeValue(10, 21, 0, 0) + plane.latticeValue(11, 21, 0, 0)) /
        4.0;
    EXPECT_NEAR(plane.noiseAt(centre), mean, 1e-15);

    // A table whose first entry is 0 makes the origin's value −1: limited.
    const ValueNoise low = withTable(3, identityTable());
    EXPECT_DOUBLE_EQ(low.noiseAt(0.0, 0.0, 0.0), -0.99999);
}
