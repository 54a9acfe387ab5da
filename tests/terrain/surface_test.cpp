// Pure parts of the surface set-up: the cube-face table, the procedural height
// field and the cube-image texels.
#include "terrain/CubeFace.h"
#include "terrain/CubeImageTexels.h"
#include "terrain/ProceduralHeights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Integer cross product, used to turn a face's two axes into its normal; the axes are first
// divided down to unit length so the product stays small.
Vector3i crossI(const Vector3i& a, const Vector3i& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Widens to double before comparing. An empty vector gives 0.
double largestMagnitude(const std::vector<float>& v)
{
    double m = 0.0;
    for (float x : v)
        m = std::max(m, static_cast<double>(std::fabs(x)));
    return m;
}

} // namespace

TEST(CubeFaceTable, FacesPointOutwardAndCoverAllSixSides)
{
    // Each face axis has length F, so dividing an axis by F gives a unit vector. F is 2^23, so F /
    // 2 is exact.
    const std::int32_t F = 1 << 23;
    std::set<std::tuple<int, int, int>> outward;
    for (int f = 0; f < CubeFace::count; ++f) {
        const CubeFace face = CubeFace::forFace(f, F);
        // The normal follows axis1 × axis2. For face 4, (0,0,1) × (1,0,0) = (0,1,0), which matches
        // its centre (0, F/2, 0).
        const Vector3i n = crossI(Vector3i(face.axis1.x / F, face.axis1.y / F, face.axis1.z / F),
                                  Vector3i(face.axis2.x / F, face.axis2.y / F, face.axis2.z / F));
        // The centre lies half a face out along the face's normal.
        EXPECT_EQ(face.centre, Vector3i(n.x * F / 2, n.y * F / 2, n.z * F / 2)) << "face " << f;
        // The absolute components of each axis must add up to the face size F.
        EXPECT_EQ(std::abs(face.axis1.x) + std::abs(face.axis1.y) + std::abs(face.axis1.z), F) << f;
        EXPECT_EQ(std::abs(face.axis2.x) + std::abs(face.axis2.y) + std::abs(face.axis2.z), F) << f;
        outward.insert({n.x, n.y, n.z});
    }
    // Six distinct normals means no two faces share a side.
    EXPECT_EQ(outward.size(), 6u);
    const CubeFace top = CubeFace::forFace(4, F);
    EXPECT_EQ(top.centre, Vector3i(0, F / 2, 0));
    EXPECT_EQ(top.axis1, Vector3i(0, 0, F));
    EXPECT_EQ(top.axis2, Vector3i(F, 0, 0));
}

TEST(ProceduralHeights, SmallFieldFollowsTheDrawsExactly)
{
    // Size 4: pass 0 draws one value at (0, 0) that the interpolation spreads
    // everywhere; pass 1 draws at the four points of step 2, row by row.
    unsigned seed = 1;
    std::vector<float> field;
    double g00 = 0, g20 = 0, g02 = 0, g22 = 0;
    // rand() % 5 - 2 gives values in −2…2. The loop keeps trying seeds until neighbouring pass-1
    // points differ, so a midpoint averaged from the wrong pair shows up.
    for (;; ++seed) {
        std::srand(seed);
        int r[5];
        for (int& x : r)
            x = std::rand() % 5 - 2;
        // Each step-2 point gets the spread pass-0 value r[0] plus its own pass-1 draw, taken in
        // the order (0,0), (2,0), (0,2), (2,2).
        g00 = r[0] + r[1];
        g20 = r[0] + r[2];
        g02 = r[0] + r[3];
        g22 = r[0] + r[4];
        if (g00 != g20 && g02 != g22)
            break;
    }
    // Re-seeding makes proceduralHeights consume the same five draws the loop just made.
    std::srand(seed);
    field = proceduralHeights(4, 100.0);
    ASSERT_EQ(field.size(), 16u);

    // Column 3 and row 3 average across the wrap back to column 0 and row 0, so the grid behaves
    // like a torus.
    const double centre = (g00 + g20 + g02 + g22) / 4;
    const double grid[4][4] = {
        // rows y = 0 … 3, columns x = 0 … 3
        {g00, (g00 + g20) / 2, g20, (g20 + g00) / 2},
        {(g00 + g02) / 2, centre, (g20 + g22) / 2, centre},
        {g02, (g02 + g22) / 2, g22, (g22 + g02) / 2},
        {(g02 + g00) / 2, centre, (g22 + g20) / 2, centre},
    };
    // The field is scaled so that its largest magnitude equals the requested range of 100.
    double largest = 0;
    for (const auto& row : grid)
        for (double v : row)
            largest = std::max(largest, std::fabs(v));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_NEAR(field[4 * y + x], grid[y][x] / largest * 100.0, 1e-4) << x << "," << y;
}

TEST(ProceduralHeights, DrawCountAndRangeAreFixed)
{
    // 256: eight passes drawing 1, 4, 16, … 128² values.
    std::srand(1234);
    const std::vector<float> field = proceduralHeights(256, 8000.0);
    // This records the draw that follows the field, then replays the sequence to check that
    // exactly 21845 draws were used: 1 + 4 + … + 16384 = (4^8 − 1) / 3.
    const int next = std::rand();
    std::srand(1234);
    for (int i = 0; i < 21845; ++i)
        std::rand();
    EXPECT_EQ(std::rand(), next) << "the field must draw exactly one value per grid point and pass";

    ASSERT_EQ(field.size(), 256u * 256u);
    EXPECT_DOUBLE_EQ(largestMagnitude(field), 8000.0);

    std::srand(1234);
    EXPECT_EQ(proceduralHeights(256, 8000.0), field) << "same seed, same field";
}

TEST(ProceduralHeights, OddSizesAreCutFromTheNextPowerOfTwo)
{
    struct Case {
        int size;
    };
    // None of these sizes is a power of two; 3 and 1000 lie on either side of the small and large
    // cases.
    for (const Case c : {Case{100}, Case{3}, Case{1000}}) {
        std::srand(99);
        const std::vector<float> field = proceduralHeights(c.size, 50.0);
        ASSERT_EQ(field.size(), static_cast<std::size_t>(c.size) * c.size) << c.size;
        for (float v : field)
            ASSERT_TRUE(std::isfinite(v)) << c.size;
        EXPECT_DOUBLE_EQ(largestMagnitude(field), 50.0) << c.size;
    }
    // A size of 0 gives no samples. A size of 1 gives one sample left at zero, since there is
    // nothing to scale.
    EXPECT_TRUE(proceduralHeights(0, 50.0).empty());
    const std::vector<float> single = proceduralHeights(1, 50.0);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0], 0.0f) << "nothing to draw, nothing to scale";
}

TEST(CubeImageTexels, RowsRunAlongTheSecondAxisFromTheBottom)
{
    // The face is 1024 units wide over 8 texels, so each step is 128 units. Texel c sits at −512 +
    // 128·c, and the lambda below inverts that.
    const int t = 8;
    const Vector3i centre(0, 0, 512);
    const Vector3i axis1(1024, 0, 0), axis2(0, 1024, 0);
    std::vector<Vector3i> seen(t * t);
    std::vector<unsigned char> pixels(t * t * 3);
    computeCubeTexels(
        pixels.data(), t, 3, centre, axis1, axis2,
        [&](const Vector3i& cell) {
            const int c = (cell.x + 512) / 128;
            const int r = (cell.y + 512) / 128;
            seen[r * t + c] = cell;
            // The red and green channels encode the column and row, so the output bytes show which
            // cell filled each texel.
            return std::array<float, 4>{c / 8.0f, r / 8.0f, 1.0f, 1.0f};
        },
        1);
    EXPECT_EQ(seen[0], Vector3i(-512, -512, 512)) << "texel (0, 0) lies at centre − (axis1 + axis2) / 2";
    EXPECT_EQ(seen[(t / 2) * t + t / 2], centre);
    // Buffer row 1, column 2: one step along axis 2, two along axis 1.
    const unsigned char* texel = &pixels[(1 * t + 2) * 3];
    // 2/8 × 255 = 63.75, which truncates to 63.
    EXPECT_EQ(texel[0], static_cast<unsigned char>(2 / 8.0f * 255.0f));
    EXPECT_EQ(texel[1], static_cast<unsigned char>(1 / 8.0f * 255.0f));
    EXPECT_EQ(texel[2], 255);
}

TEST(CubeImageTexels, AllCoresGiveTheSinglePassBytes)
{
    const int t = 64;
    const Vector3i centre(-4096, 0, 0), axis1(0, 0, 8192), axis2(0, 8192, 0);
    // A colour that changes with every cell, so a texel written from the wrong
    // cell or row shows.
    const TexelColour colour = [](const Vector3i& c) {
        // The hash mixes y and z because both change across this face, while x stays at −4096.
        const unsigned h = static_cast<unsigned>(c.y) * 2654435761u ^ static_cast<unsigned>(c.z) * 40503u;
        return std::array<float, 4>{(h & 255) / 256.0f, ((h >> 8) & 255) / 256.0f, ((h >> 16) & 255) / 256.0f,
                                    ((h >> 24) & 255) / 256.0f};
    };
    // With 4 channels, the alpha byte taken from h >> 24 is compared too.
    for (int channels : {3, 4}) {
        std::vector<unsigned char> single(t * t * channels), many(t * t * channels), all(t * t * channels);
        computeCubeTexels(single.data(), t, channels, centre, axis1, axis2, colour, 1);
        // The last argument is set to 1, 5 and 0, and all three runs must produce identical bytes.
        computeCubeTexels(many.data(), t, channels, centre, axis1, axis2, colour, 5);
        computeCubeTexels(all.data(), t, channels, centre, axis1, axis2, colour, 0);
        EXPECT_EQ(single, many) << channels;
        EXPECT_EQ(single, all) << channels;
    }
}
