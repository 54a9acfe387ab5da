// The patch triangle lists: one draw per patch must cover exactly what the
// wedge fans covered, close every seam inside the patch and meet a coarser
// neighbour only at its own vertices.
#include "bodies/LODObject.h"
#include "terrain/PatchTriangles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>
#include <map>
#include <set>
#include <tuple>
#include <utility>

namespace {

using Triangle = std::array<int, 3>;

// A triangle with its first vertex the smallest, keeping the winding.
Triangle canonical(Triangle t)
{
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    return t;
}

std::multiset<Triangle> trianglesOf(std::span<const std::uint8_t> list)
{
    std::multiset<Triangle> out;
    for (std::size_t i = 0; i + 2 < list.size(); i += 3)
        out.insert(canonical({list[i], list[i + 1], list[i + 2]}));
    return out;
}

// The non-empty triangles of the wedge fans the patch drawing used to issue
// one by one: entry q × 8 + 2e + h, h = 1 where the neighbour is coarser.
std::multiset<Triangle> fanTriangles(int quadrants, int mask, bool coarseOnly)
{
    std::multiset<Triangle> out;
    for (int q = 0; q < 4; ++q) {
        if (!(quadrants & (1 << q)))
            continue;
        for (int e = 0; e < 4; ++e) {
            const bool coarse = !(mask & (1 << e));
            if (coarseOnly && !coarse)
                continue;
            const auto fans = LODObject::makeWedgeFan(q, e, coarse && !LODObject::isInnerEdge(q, e));
            for (int f = 0; f < 2; ++f)
                for (int t = 1; t < 5; ++t) {
                    const Triangle tri{static_cast<int>(fans[6 * f]), static_cast<int>(fans[6 * f + t]),
                                       static_cast<int>(fans[6 * f + t + 1])};
                    if (tri[0] != tri[1] && tri[1] != tri[2] && tri[0] != tri[2])
                        out.insert(canonical(tri));
                }
        }
    }
    return out;
}

TEST(PatchTriangles, EveryListHoldsExactlyTheFansTriangles)
{
    for (int coarseOnly = 0; coarseOnly < 2; ++coarseOnly)
        for (int quadrants = 0; quadrants < 16; ++quadrants)
            for (int mask = 0; mask < 16; ++mask) {
                const auto list = patch_triangles::list(quadrants, mask, coarseOnly != 0);
                ASSERT_EQ(list.size() % 3, 0u);
                EXPECT_TRUE(std::all_of(list.begin(), list.end(), [](std::uint8_t k) { return k < 81; }));
                EXPECT_EQ(trianglesOf(list), fanTriangles(quadrants, mask, coarseOnly != 0))
                    << "quadrants " << quadrants << " mask " << mask << " coarse only " << coarseOnly;
            }
}

TEST(PatchTriangles, TriangleCountsPerQuadrant)
{
    struct Case {
        int quadrants, mask;
        std::size_t triangles;
    };
    const Case cases[] = {
        {15, 15, 128}, // every neighbour as fine: 2 × 16 per quadrant
        {15, 0, 128 - 8 * 2}, // four coarse sides, two wedges each lose two triangles
        {1, 15, 32},
        {1, 0, 32 - 2 * 2}, // quadrant 0 touches edges 0 and 3
        {2, 1, 32 - 2}, // quadrant 1 touches edges 0 and 1; edge 0 split out
        {0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(patch_triangles::list(c.quadrants, c.mask, false).size() / 3, c.triangles)
            << c.quadrants << " " << c.mask;
}

// Directed edges of a whole patch: inside, each seam is used once each way;
// on the border only where the patch ends. A coarse side is made of four
// edges two cells long, a fine side of eight one cell long.
TEST(PatchTriangles, AWholePatchIsClosedAndMeetsCoarseNeighboursAtTheirVertices)
{
    for (int mask = 0; mask < 16; ++mask) {
        std::map<std::pair<int, int>, int> directed;
        for (const Triangle& t : trianglesOf(patch_triangles::list(15, mask, false)))
            for (int i = 0; i < 3; ++i)
                ++directed[{t[i], t[(i + 1) % 3]}];
        std::map<int, int> borderLength; // side → summed length in cells
        std::map<int, int> borderPieces;
        for (const auto& [edge, n] : directed) {
            EXPECT_EQ(n, 1) << "edge used twice the same way, mask " << mask;
            if (directed.count({edge.second, edge.first}))
                continue;
            const int r0 = edge.first / 9, c0 = edge.first % 9, r1 = edge.second / 9, c1 = edge.second % 9;
            int side = -1;
            if (r0 == 0 && r1 == 0)
                side = 0;
            else if (c0 == 8 && c1 == 8)
                side = 1;
            else if (r0 == 8 && r1 == 8)
                side = 2;
            else if (c0 == 0 && c1 == 0)
                side = 3;
            ASSERT_GE(side, 0) << "an open seam inside the patch, mask " << mask;
            borderLength[side] += std::abs(r1 - r0) + std::abs(c1 - c0);
            ++borderPieces[side];
        }
        for (int e = 0; e < 4; ++e) {
            EXPECT_EQ(borderLength[e], 8) << "side " << e << " mask " << mask;
            EXPECT_EQ(borderPieces[e], (mask & (1 << e)) ? 8 : 4) << "side " << e << " mask " << mask;
        }
    }
}

TEST(PatchTriangles, SkirtWedgesArePartOfTheFullList)
{
    for (int quadrants = 0; quadrants < 16; ++quadrants)
        for (int mask = 0; mask < 16; ++mask) {
            const auto all = trianglesOf(patch_triangles::list(quadrants, mask, false));
            const auto skirt = trianglesOf(patch_triangles::list(quadrants, mask, true));
            EXPECT_TRUE(std::includes(all.begin(), all.end(), skirt.begin(), skirt.end()));
            if (mask == 15)
                EXPECT_TRUE(skirt.empty());
        }
}

// Blend weights for the picture pass: a triangle whose three weights are zero
// is left out, every other one is kept whole, in its place in the list.
TEST(PatchTriangles, WeightedTrianglesKeepEveryTriangleThatCanShow)
{
    const auto full = patch_triangles::list(15, 15, false);
    std::vector<float> rgba(81 * 4, 1.0f);
    auto alphas = [&](auto alphaOf) {
        for (int v = 0; v < 81; ++v)
            rgba[4 * v + 3] = alphaOf(v);
        return patch_triangles::withAlpha(full, rgba);
    };
    struct Case {
        const char* what;
        float (*alphaOf)(int);
    };
    const Case cases[] = {
        {"all zero", [](int) { return 0.0f; }},
        {"all one", [](int) { return 1.0f; }},
        {"only the centre vertex", [](int v) { return v == 40 ? 0.5f : 0.0f; }},
        {"the first row", [](int v) { return v < 9 ? 1.0f / 256.0f : 0.0f; }},
        {"a weight that is not a number counts as showing", [](int v) { return v == 0 ? std::nanf("") : 0.0f; }},
        {"negative weights count as zero", [](int) { return -0.25f; }},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> kept = alphas(c.alphaOf);
        // The kept triangles are the list's showing ones, in order.
        std::vector<std::uint8_t> expected;
        for (std::size_t t = 0; t + 2 < full.size(); t += 3) {
            bool shows = false;
            for (int k = 0; k < 3; ++k)
                shows = shows || !(c.alphaOf(full[t + k]) <= 0.0f);
            if (shows)
                expected.insert(expected.end(), full.begin() + t, full.begin() + t + 3);
        }
        EXPECT_EQ(kept, expected) << c.what;
    }
    EXPECT_TRUE(alphas([](int) { return 0.0f; }).empty());
    EXPECT_EQ(alphas([](int) { return 1.0f; }).size(), full.size());

    // Weights for fewer vertices than the patch has: a triangle reaching past
    // them is kept, never dropped on a guess.
    const std::vector<float> shortWeights(10 * 4, 0.0f);
    std::size_t covered = 0;
    for (std::size_t t = 0; t + 2 < full.size(); t += 3)
        covered += full[t] < 10 && full[t + 1] < 10 && full[t + 2] < 10 ? 3 : 0;
    EXPECT_EQ(patch_triangles::withAlpha(full, shortWeights).size(), full.size() - covered);
}

} // namespace
