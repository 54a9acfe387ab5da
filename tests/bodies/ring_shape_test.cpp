// The ring's surface grid: how many segments, how fine, and where a point of
// ring space lies on it.
#include "bodies/RingShape.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979;

struct ShapeCase {
    const char* what;
    double inner, outer, height;
    std::int32_t segments;
    std::int32_t faceResolution;
    std::int32_t reliefLevel;
};

class RingShapeSizes : public ::testing::TestWithParam<ShapeCase> { };

TEST_P(RingShapeSizes, SegmentsResolutionAndReliefLevel)
{
    const ShapeCase& c = GetParam();
    const RingShape s = RingShape::make(c.inner, c.outer, c.height, 8);
    EXPECT_EQ(s.segmentCount, c.segments) << c.what;
    EXPECT_EQ(s.faceResolution, c.faceResolution) << c.what;
    EXPECT_EQ(s.reliefLevel, c.reliefLevel) << c.what;
    const double circumference = (c.inner + c.outer) * 0.5 * 6.2831853071796;
    EXPECT_DOUBLE_EQ(s.cellSize, circumference / (double(s.faceResolution) * s.segmentCount)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Rings, RingShapeSizes,
                         ::testing::Values(
                             // C ≈ 659 734 457, C / width ≈ 9.42; C / 9 is above 2^26, so the grid is capped.
                             ShapeCase{"wide ring of a gas giant", 70e6, 140e6, 1000.0, 9, 1 << 26, 13},
                             // Width 1/1000 of the radius: thousands of segments would fit, 128 are made.
                             ShapeCase{"narrow ring", 1e6, 1.001e6, 1000.0, 128, 32768, 13},
                             // C / width ≈ 3.1: never fewer than four segments; a segment under a
                             // metre long still has one cell.
                             ShapeCase{"tiny disc", 0.0, 1.0, 0.0, 4, 1, 3},
                             // C = 9425, 9 segments of 1047 m: the largest power of two below.
                             ShapeCase{"small ring", 1000.0, 2000.0, 1.0, 9, 1024, 4},
                             ShapeCase{"relief under a metre counts as none", 1000.0, 2000.0, 0.5, 9, 1024, 3},
                             ShapeCase{"relief of 1023 m", 1000.0, 2000.0, 1023.0, 9, 1024, 13},
                             ShapeCase{"relief of 1024 m", 1000.0, 2000.0, 1024.0, 9, 1024, 14}));

struct LocateCase {
    const char* what;
    double x, y, z;
    std::int32_t segment;
    std::int32_t i, j;
    double distance;
};

class RingShapeLocate : public ::testing::TestWithParam<LocateCase> { };

// A ring from 1000 m to 2000 m: 9 segments of 1024 × 1024 cells.
TEST_P(RingShapeLocate, SegmentCellAndDistanceFromTheBand)
{
    const LocateCase& c = GetParam();
    const RingShape s = RingShape::make(1000.0, 2000.0, 10.0, 8);
    const RingShape::Place p = s.locate(c.x, c.y, c.z);
    EXPECT_EQ(p.segment, c.segment) << c.what;
    EXPECT_EQ(p.cell.x, c.i) << c.what;
    EXPECT_EQ(p.cell.y, c.j) << c.what;
    EXPECT_EQ(p.cell.z, 0) << c.what;
    EXPECT_NEAR(p.distance, c.distance, 1e-9) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Points, RingShapeLocate,
                         ::testing::Values(
                             // f = segmentCount / 2 = 4.5: the middle of segment 4.
                             LocateCase{"+Z axis at the middle radius", 0.0, 0.0, 1500.0, 4, 0, 0, 0.0},
                             LocateCase{"above the band", 0.0, 7.0, 1500.0, 4, 0, 0, 7.0},
                             // 3 m up and 4 m inside the inner edge: 5 m from the band's edge.
                             LocateCase{"inside the inner edge", 0.0, 3.0, 996.0, 4, 0, -512, 5.0},
                             LocateCase{"outside the outer edge", 0.0, -3.0, 2004.0, 4, 0, 512, 5.0},
                             // Just past −Z towards −X: the start of segment 0 (cells truncate toward 0).
                             LocateCase{"start of segment 0", -1e-3, 0.0, -1500.0, 0, -511, 0, 0.0},
                             // Just before −Z coming from +X: the end of the last segment.
                             LocateCase{"end of the last segment", 1.0, 0.0, -1500.0, 8, 511, 0, 0.0}));

TEST(RingShape, CellPositionsLieOnTheRingAndFaceOutward)
{
    const RingShape s = RingShape::make(1000.0, 2000.0, 10.0, 8);
    const std::int32_t half = s.faceResolution / 2;

    // The first cell of segment 0 starts on −Z at the inner radius.
    const Vector3d first = s.position(-half, -half, 0, 0.0);
    EXPECT_NEAR(first.x, 0.0, 1e-6);
    EXPECT_NEAR(first.z, -1000.0, 1e-6);

    // The middle of segment 4 is on +Z; the height lifts along the ring axis.
    const Vector3d middle = s.position(0, 0, 4, 25.0);
    EXPECT_NEAR(middle.x, 0.0, 1e-6);
    EXPECT_NEAR(middle.y, 25.0, 1e-6);
    EXPECT_NEAR(middle.z, 1500.0, 1e-6);

    // The outer edge of a segment's last column is the next segment's first.
    const Vector3d end = s.position(half, half, 2, 0.0);
    const Vector3d start = s.position(-half, half, 3, 0.0);
    EXPECT_NEAR((end - start).length(), 0.0, 1e-6);

    // The normal points away from the axis at the cell's angle.
    for (std::int32_t seg : {0, 2, 4, 7}) {
        const Vector3d p = s.position(100, 0, seg, 0.0);
        const Vector3d n = s.normal(100, seg);
        EXPECT_NEAR(n.y, 0.0, 1e-12);
        EXPECT_NEAR(n.length(), 1.0, 1e-12);
        EXPECT_NEAR(n.x * p.z - n.z * p.x, 0.0, 1e-6) << "segment " << seg;
        EXPECT_GT(n.x * p.x + n.z * p.z, 0.0) << "segment " << seg;
    }

    // A point in the middle of a cell maps back to that cell. Cells truncate
    // toward zero, so a negative cell lies below its number.
    for (std::int32_t seg : {0, 3, 8}) {
        for (std::int32_t i : {-511, -7, 0, 300, 511}) {
            const double u = i + (i < 0 ? -0.5 : 0.5);
            const double phi = ((u + half) / s.faceResolution + seg) / s.segmentCount * 2.0 * kPi - kPi;
            const double R = 1000.0 + (-20.5 + half) / double(s.faceResolution) * 1000.0;
            const RingShape::Place p = s.locate(R * std::sin(phi), 0.0, R * std::cos(phi));
            EXPECT_EQ(p.segment, seg);
            EXPECT_EQ(p.cell.x, i) << "segment " << seg;
            EXPECT_EQ(p.cell.y, -20) << "segment " << seg;
        }
    }
}

} // namespace
