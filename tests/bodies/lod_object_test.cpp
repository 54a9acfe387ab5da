// The body base: names by live count, the level of detail from distance, and
// the patch resources shared by all bodies (blend colours, crack-free fans).
#include "bodies/BodyTestWorld.h"
#include "bodies/StubBody.h"
#include "common/MessageCapture.h"
#include "scene/C3DCamera.h"

#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <cmath>
#include <set>
#include <vector>

namespace {

using Fan = std::array<std::uint32_t, 12>;

Fan entry(int index)
{
    Fan f{};
    std::copy(LODObject::wedgeFans[index], LODObject::wedgeFans[index] + 12, f.begin());
    return f;
}

// Twice the signed area of a triangle of patch vertices (x = column, y = row).
long long doubleArea(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    const long long ax = a % 9, ay = a / 9, bx = b % 9, by = b / 9, cx = c % 9, cy = c / 9;
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Writes a 9 × 9 (or other) blend picture whose red byte at buffer pixel
// (bottom row first) n is value(n).
template <typename F> void writeBlendPicture(const std::string& path, int width, int height, F value)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const int n = row * width + column;
            // QImage rows count from the top; the engine's buffers from the bottom.
            image.setPixel(column, height - 1 - row, qRgb(value(n), 64, 32));
        }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));
}

} // namespace

TEST(LODObject, NamedByTheNumberOfBodiesAlive)
{
    ASSERT_EQ(LODObject::liveCount, 0);
    StubBody first;
    EXPECT_EQ(first.name, "unknown1");
    EXPECT_EQ(first.centerName, "none");
    EXPECT_EQ(first.boundingRadius, 0.0);
    EXPECT_FALSE(first.nearPass);
    {
        StubBody second;
        EXPECT_EQ(second.name, "unknown2");
    }
    StubBody third;
    EXPECT_EQ(third.name, "unknown2") << "the count is of bodies alive, not made";
}

TEST(LODObject, WedgeFansMatchTheDocumentedExamples)
{
    StubBody body;
    EXPECT_EQ(entry(0 * 8 + 2 * 1 + 0), (Fan{12, 4, 13, 22, 21, 20, 30, 20, 21, 22, 31, 40}));
    EXPECT_EQ(entry(0 * 8 + 2 * 0 + 1), (Fan{10, 0, 0, 2, 11, 20, 12, 20, 11, 2, 2, 4}));
    // Quadrant 1, edge 1 lies on the patch border: its half entry skips vertex 17.
    EXPECT_EQ(entry(1 * 8 + 2 * 1 + 0), (Fan{16, 8, 17, 26, 25, 24, 34, 24, 25, 26, 35, 44}));
    EXPECT_EQ(entry(1 * 8 + 2 * 1 + 1), (Fan{16, 8, 8, 26, 25, 24, 34, 24, 25, 26, 26, 44}));
}

TEST(LODObject, InnerEdgesShareTheirFullList)
{
    StubBody body;
    const std::set<std::pair<int, int>> inner = {{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 0}, {2, 1}, {3, 0}, {3, 3}};
    std::set<const std::uint32_t*> distinct;
    for (int q = 0; q < 4; ++q)
        for (int e = 0; e < 4; ++e) {
            const std::uint32_t* full = LODObject::wedgeFans[q * 8 + 2 * e];
            const std::uint32_t* half = LODObject::wedgeFans[q * 8 + 2 * e + 1];
            ASSERT_NE(full, nullptr);
            ASSERT_NE(half, nullptr);
            EXPECT_EQ(full == half, inner.count({q, e}) == 1) << "quadrant " << q << " edge " << e;
            EXPECT_EQ(LODObject::isInnerEdge(q, e), inner.count({q, e}) == 1);
            distinct.insert(full);
            distinct.insert(half);
        }
    EXPECT_EQ(distinct.size(), 24u);
}

TEST(LODObject, WedgesCoverEachQuadrantOnceWithOneWinding)
{
    StubBody body;
    // In either variant the 32 triangles of a quadrant (degenerate ones aside)
    // must tile its 4 × 4 cells exactly, all turning the same way.
    for (int half = 0; half < 2; ++half)
        for (int q = 0; q < 4; ++q) {
            long long area = 0;
            std::set<int> signs;
            for (int e = 0; e < 4; ++e) {
                const std::uint32_t* f = LODObject::wedgeFans[q * 8 + 2 * e + half];
                for (int fan = 0; fan < 2; ++fan) {
                    const std::uint32_t* v = f + 6 * fan;
                    for (int t = 1; t < 5; ++t) {
                        const long long a = doubleArea(v[0], v[t], v[t + 1]);
                        if (a != 0)
                            signs.insert(a > 0 ? 1 : -1);
                        area += std::llabs(a);
                    }
                }
            }
            EXPECT_EQ(area, 2 * 16) << "quadrant " << q << (half ? " half" : " full");
            EXPECT_EQ(signs.size(), 1u) << "quadrant " << q << (half ? " half" : " full");
            for (int e = 0; e < 4; ++e)
                for (int n = 0; n < 12; ++n)
                    EXPECT_LT(LODObject::wedgeFans[q * 8 + 2 * e + half][n], 81u);
        }
}

TEST(LODObject, SharedResourcesLiveExactlyAsLongAsSomeBody)
{
    ASSERT_EQ(LODObject::liveCount, 0);
    EXPECT_EQ(LODObject::wedgeFans[0], nullptr);
    EXPECT_TRUE(LODObject::blendColours[0].empty());
    {
        StubBody a;
        StubBody b;
        EXPECT_NE(LODObject::wedgeFans[0], nullptr);
        EXPECT_EQ(LODObject::blendColours[15].size(), 81u * 4u);
    }
    EXPECT_EQ(LODObject::liveCount, 0);
    EXPECT_EQ(LODObject::wedgeFans[31], nullptr);
    EXPECT_TRUE(LODObject::blendColours[15].empty());
}

TEST(LODObject, BlendColoursTakeAlphaFromTheFirstByteOfEachPixel)
{
    ASSERT_EQ(LODObject::liveCount, 0);
    const std::string dir = testworld::makeTempDir("blend");
    testworld::WorkingDirectory inside(dir);
    writeBlendPicture("Data/blend/blend00.bmp", 9, 9, [](int) { return 128; });
    writeBlendPicture("Data/blend/blend01.bmp", 9, 9, [](int n) { return 10 + 2 * n; });
    // Too small to hold a value per vertex: treated as missing.
    writeBlendPicture("Data/blend/blend02.bmp", 3, 3, [](int) { return 0; });
    // Wider than 9: read with rows of 9 all the same, as the pictures are 9 × 9.
    writeBlendPicture("Data/blend/blend03.bmp", 10, 9, [](int n) { return n; });

    MessageCapture cap;
    StubBody body;
    for (int v = 0; v < 81; ++v) {
        const float* c = &LODObject::blendColours[0][v * 4];
        EXPECT_EQ(c[0], 1.0f);
        EXPECT_EQ(c[1], 1.0f);
        EXPECT_EQ(c[2], 1.0f);
        EXPECT_EQ(c[3], 0.5f) << "vertex " << v;
        EXPECT_FLOAT_EQ(LODObject::blendColours[1][v * 4 + 3], (10 + 2 * v) / 256.0f) << "vertex " << v;
        EXPECT_EQ(LODObject::blendColours[2][v * 4 + 3], 1.0f);
        EXPECT_FLOAT_EQ(LODObject::blendColours[3][v * 4 + 3], v / 256.0f);
        EXPECT_EQ(LODObject::blendColours[4][v * 4 + 3], 1.0f) << "missing picture";
    }
    EXPECT_FALSE(cap.contains("Could not open texture file Data/blend/blend00.bmp"));
    EXPECT_TRUE(cap.contains("Could not open texture file Data/blend/blend02.bmp"));
    EXPECT_TRUE(cap.contains("Could not open texture file Data/blend/blend04.bmp"));
    EXPECT_TRUE(cap.contains("Could not open texture file Data/blend/blend15.bmp"));
}

TEST(LODObject, LodMinFollowsDistanceBetweenThePatchAndTheFace)
{
    StubBody body;
    body.faceResolution = 1 << 20;
    body.cellSize = 2.0;
    C3DCamera camera;
    camera.fovY = 90.0; // tan(45°) = 1: x = 0.2 × d / cellSize
    camera.boundingRadius = 0.0;
    struct Case {
        double distance;
        int level;
    } cases[] = {
        {0.0, 3}, // closer than a patch: never below the finest level
        {-500.0, 5}, // 500 m inside the body: the distance counts by its size
        {1000.0, 6}, // x = 100
        {1279.0, 6}, // x = 127.9
        {1281.0, 7}, // x = 128.1
        {1e12, 20}, // beyond a whole face: the face
    };
    for (const Case& c : cases) {
        // C3DBase's distance: centre distance minus both bounding radii.
        body.boundingRadius = c.distance < 0 ? -c.distance * 2 : 0.0;
        camera.position = Vector3d(0.0, 0.0, c.distance < 0 ? -c.distance : c.distance);
        EXPECT_EQ(body.lodMin(&camera), c.level) << "distance " << c.distance;
    }

    // A face narrower than a patch: the face wins.
    body.faceResolution = 4;
    body.boundingRadius = 0.0;
    camera.position = Vector3d(0.0, 0.0, 0.0);
    EXPECT_EQ(body.lodMin(&camera), 2);
}
