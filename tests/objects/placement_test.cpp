// Where surface objects stand on a new terrain patch: the rules run on a small
// hand-made patch (no quadtree, no OpenGL). Where a test names the exact
// vertices that must receive an instance, it replays the C library generator
// from the patch's seed the way the rules are meant to consume it.
#include "common/MessageCapture.h"
#include "objects/NyAsteroid.h"
#include "objects/NyHouse.h"
#include "objects/NyPlant.h"
#include "objects/Placement.h"
#include "scene/Random.h"
#include "support/CImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

namespace {

using placement::kVertices;

constexpr std::int32_t kFace = 1 << 16;

template <class Kind>
std::unique_ptr<Kind> makeKind(float width, float height, float density, float minH, float maxH,
                               const char* name = "kind")
{
    MessageCapture quiet;
    auto kind = std::make_unique<Kind>();
    kind->setName(name);
    kind->configure(width, height, "", density, minH, maxH);
    return kind;
}

// A patch on the +z face whose centre cell is the face centre, so the stretch
// factor is exactly 1 and the seed is trunc(maxHeight + 127).
struct Patch {
    std::array<double, kVertices> heights{};
    std::array<float, 4 * kVertices> colours{};
    std::array<Vector3i, kVertices> cells{};
    std::array<NyStaticObject*, kVertices> parentObjects{};
    std::array<std::int32_t, kVertices> parentValues{};
    std::vector<NyStaticObject*> kinds;
    NyStaticObject empty;
    placement::RingSurface ring;
    bool isRing = false;
    placement::PatchInput in;

    explicit Patch(int level, double height = 50.0)
    {
        for (int k = 0; k < kVertices; ++k) {
            cells[k] = Vector3i(k % 9 - 4, k / 9 - 4, kFace / 2);
            heights[k] = height;
            setColour(k, 0.2f, 0.8f, 0.1f);
        }
        in.level = level;
        in.minHeight = height;
        in.maxHeight = height;
        in.boundingRadius = 100.0;
        in.faceResolution = kFace;
        in.heightfieldSize = 1;
    }
    void setColour(int k, float r, float g, float b, float a = 1.0f)
    {
        colours[4 * k] = r;
        colours[4 * k + 1] = g;
        colours[4 * k + 2] = b;
        colours[4 * k + 3] = a;
    }
    void setAllColours(float r, float g, float b)
    {
        for (int k = 0; k < kVertices; ++k)
            setColour(k, r, g, b);
    }
    placement::PatchOccupancy place()
    {
        in.heights = heights.data();
        in.colours = colours.data();
        in.cells = cells.data();
        in.parentObjects = parentObjects.data();
        in.parentValues = parentValues.data();
        in.kinds = kinds;
        in.emptyObject = &empty;
        in.ring = isRing ? &ring : nullptr;
        return placement::placeObjects(in);
    }
};

std::set<int> verticesHolding(const placement::PatchOccupancy& out, const NyStaticObject* kind)
{
    std::set<int> s;
    for (int k = 0; k < kVertices; ++k)
        if (out.objects[k] == kind)
            s.insert(k);
    return s;
}

// The vertices that receive an instance when every vertex in `candidates` (in
// vertex order) draws one number and is accepted when it exceeds 255 − p.
std::set<int> replay(unsigned seed, const std::vector<int>& candidates, int p)
{
    std::srand(seed);
    std::set<int> accepted;
    for (int k : candidates)
        if ((random15() & 255) > 255 - p)
            accepted.insert(k);
    return accepted;
}

std::vector<int> allVertices()
{
    std::vector<int> v(kVertices);
    for (int k = 0; k < kVertices; ++k)
        v[k] = k;
    return v;
}

// ---- acceptance -----------------------------------------------------------------------

TEST(Placement, DensityScalesTheAcceptanceDraw)
{
    struct Case {
        float density;
        int p; // trunc(density × 255)
    };
    const Case cases[] = {{1.0f, 255}, {0.5f, 127}, {0.1f, 25}, {0.0f, 0}};
    for (const Case& c : cases) {
        auto plant = makeKind<NyPlant>(1.0f, 1.0f, c.density, 0.0f, 100.0f);
        Patch patch(3 + plant->minLevel, 50.0);
        patch.kinds = {plant.get()};
        const auto out = patch.place();
        const std::set<int> expected = replay(50 + 127, allVertices(), c.p);
        EXPECT_EQ(verticesHolding(out, plant.get()), expected) << "density " << c.density;
        if (c.density == 0.0f)
            EXPECT_TRUE(expected.empty());
        if (c.density == 1.0f)
            EXPECT_GE(expected.size(), 75u); // 255 of 256 draws pass
        // Plants keep no space.
        for (int k = 0; k < kVertices; ++k)
            EXPECT_EQ(out.values[k], 0);
    }
}

TEST(Placement, HeightWindowIsExclusiveAndOnlyFittingVerticesDraw)
{
    auto plant = makeKind<NyPlant>(1.0f, 1.0f, 0.5f, 0.0f, 100.0f);
    Patch patch(3 + plant->minLevel, 50.0);
    patch.kinds = {plant.get()};
    std::vector<int> inside;
    for (int k = 0; k < kVertices; ++k) {
        if (k == placement::kCentre) {
            inside.push_back(k);
            continue;
        }
        const double heights[] = {0.0, 100.0, 50.0, -3.0, 100.5, 99.9};
        patch.heights[k] = heights[k % 6];
        if (patch.heights[k] > 0.0 && patch.heights[k] < 100.0)
            inside.push_back(k);
    }
    patch.in.minHeight = -3.0;
    patch.in.maxHeight = 100.5;
    const auto out = patch.place();
    // Vertices outside the window take no number from the generator, so the
    // accepted set is the replay over the fitting vertices only.
    const std::set<int> expected = replay(static_cast<unsigned>(100.5 + 127.0), inside, 127);
    EXPECT_EQ(verticesHolding(out, plant.get()), expected);
    for (int k : verticesHolding(out, plant.get()))
        EXPECT_TRUE(patch.heights[k] > 0.0 && patch.heights[k] < 100.0) << k;
}

TEST(Placement, KindNeedsTheCentreInsideItsWindow)
{
    for (double centre : {0.0, 100.0, -1.0, 250.0}) {
        auto plant = makeKind<NyPlant>(1.0f, 1.0f, 1.0f, 0.0f, 100.0f);
        Patch patch(3 + plant->minLevel, 50.0);
        patch.heights[placement::kCentre] = centre;
        patch.kinds = {plant.get()};
        const auto out = patch.place();
        EXPECT_TRUE(verticesHolding(out, plant.get()).empty()) << "centre at " << centre;
    }
}

// ---- plants and the ground colour -----------------------------------------------------

TEST(Placement, PlantsFollowTheGroundColour)
{
    struct Case {
        float r, g, b;
        float suitability;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 0.5f, 0.0f}, // grey rock
        {1.0f, 1.0f, 1.0f, 0.0f}, // snow
        {0.0f, 0.0f, 0.0f, 0.0f}, // black
        {0.2f, 0.8f, 0.1f, 1.0f}, // green dominates
        {0.8f, 0.5f, 0.4f, 0.25f}, // brownish: green above half the red and above blue
        {0.8f, 0.3f, 0.4f, 0.0f}, // green below half the red
        {0.3f, 0.5f, 0.9f, 0.0f}, // blue water colour
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(placement::plantSuitability(c.r, c.g, c.b), c.suitability) << c.r << "," << c.g << "," << c.b;

        auto plant = makeKind<NyPlant>(1.0f, 1.0f, 1.0f, 0.0f, 100.0f);
        Patch patch(3 + plant->minLevel, 50.0);
        patch.setAllColours(c.r, c.g, c.b);
        patch.kinds = {plant.get()};
        const auto out = patch.place();
        const int p = static_cast<int>(c.suitability * 255);
        EXPECT_EQ(verticesHolding(out, plant.get()), replay(177, allVertices(), p)) << c.r << "," << c.g << "," << c.b;
    }
}

TEST(Placement, OnlyPlantsCareAboutTheGroundColour)
{
    auto rock = makeKind<NyAsteroid>(1.0f, 1.0f, 1.0f, 0.0f, 100.0f);
    Patch patch(3 + rock->minLevel, 50.0);
    patch.setAllColours(0.5f, 0.5f, 0.5f);
    patch.kinds = {rock.get()};
    const auto out = patch.place();
    EXPECT_FALSE(verticesHolding(out, rock.get()).empty()) << "rocks lie on grey ground too";
}

// ---- houses and settlements -----------------------------------------------------------

TEST(Placement, SettlementGridFromLongitudeAndLatitude)
{
    struct Case {
        Vector3d c;
        int spacing;
        bool on;
    };
    const Case cases[] = {
        {{0.0, 1.0, 0.0}, 10, true}, // north pole: indices 500 and 1000
        {{0.0, -1.0, 0.0}, 10, true}, // south pole: 500 and 0
        {{2.0 / kFace, 1.0, 0.0}, 10, false}, // 749 and 999
        {{1.0, 0.0, 0.0}, 10, false}, // 749 and 500
        {{0.3, 0.5, 0.8}, 1, true}, // spacing 1: everywhere
        {{0.0, 1.0, 0.0}, 0, false}, // no settlements on this planet
        {{0.0, 1.0, 0.0}, -10, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placement::onSettlementGrid(c.c, c.spacing), c.on)
            << c.c.x << "," << c.c.y << "," << c.c.z << " spacing " << c.spacing;
}

TEST(Placement, HousesOnlyOnFlatGroundOnTheSettlementGrid)
{
    struct Case {
        const char* what;
        Vector3i centre;
        int spacing;
        double relief; // max − min over a bounding radius of 100
        bool placed;
    };
    const Case cases[] = {
        {"flat, on the grid", {0, kFace / 2, 0}, 10, 0.0, true}, {"slope 0.14", {0, kFace / 2, 0}, 10, 14.0, true},
        {"slope 0.15", {0, kFace / 2, 0}, 10, 15.0, false},      {"off the grid", {2, kFace / 2, 0}, 10, 0.0, false},
        {"spacing 0", {0, kFace / 2, 0}, 0, 0.0, false},
    };
    for (const Case& c : cases) {
        auto house = makeKind<NyHouse>(10.0f, 20.0f, 1.0f, 0.0f, 1000.0f);
        Patch patch(3 + house->minLevel, 50.0);
        patch.cells[placement::kCentre] = c.centre;
        patch.in.settlementSpacing = c.spacing;
        patch.in.maxHeight = 50.0;
        patch.in.minHeight = 50.0 - c.relief;
        patch.kinds = {house.get()};
        const auto out = patch.place();
        EXPECT_EQ(!verticesHolding(out, house.get()).empty(), c.placed) << c.what;
    }
}

TEST(Placement, RingsHaveNoSettlements)
{
    auto house = makeKind<NyHouse>(10.0f, 20.0f, 1.0f, 0.0f, 1000.0f);
    Patch patch(3 + house->minLevel, 50.0);
    patch.cells[placement::kCentre] = {0, 0, 0};
    patch.isRing = true;
    patch.ring.innerRadius = 1000.0;
    patch.ring.outerRadius = 2000.0;
    patch.in.settlementSpacing = 1;
    patch.kinds = {house.get()};
    EXPECT_TRUE(verticesHolding(patch.place(), house.get()).empty());
}

// ---- choosing the kind ----------------------------------------------------------------

TEST(Placement, FirstFittingKindWins)
{
    auto first = makeKind<NyAsteroid>(2.0f, 2.0f, 1.0f, 0.0f, 100.0f, "first");
    auto second = makeKind<NyAsteroid>(2.0f, 2.0f, 1.0f, 0.0f, 100.0f, "second");
    auto tooHigh = makeKind<NyAsteroid>(2.0f, 2.0f, 1.0f, 60.0f, 100.0f, "too high");
    Patch patch(3 + first->minLevel, 50.0);
    patch.kinds = {tooHigh.get(), first.get(), second.get()};
    const auto out = patch.place();
    EXPECT_FALSE(verticesHolding(out, first.get()).empty());
    EXPECT_TRUE(verticesHolding(out, second.get()).empty());
    EXPECT_TRUE(verticesHolding(out, tooHigh.get()).empty());
    EXPECT_EQ(placement::chooseKind(patch.in, 0.0f, false), first.get());
}

TEST(Placement, KindsLandOnlyOnPatchesOfTheirSize)
{
    // 20 × 10: levels 5 … 7 above the finest patch, so patch levels 8 … 10.
    auto rock = makeKind<NyAsteroid>(20.0f, 10.0f, 1.0f, 0.0f, 100.0f);
    for (int level = 3; level <= 16; ++level) {
        Patch patch(level, 50.0);
        patch.kinds = {rock.get()};
        const bool placed = !verticesHolding(patch.place(), rock.get()).empty();
        EXPECT_EQ(placed, level >= 8 && level <= 10) << "level " << level;
    }
}

TEST(Placement, NothingAboveLevelThirteen)
{
    // The coarsest size class is capped, so even a huge kind stops at 13.
    auto giant = makeKind<NyAsteroid>(3000.0f, 3000.0f, 1.0f, 0.0f, 100.0f);
    ASSERT_EQ(giant->maxLevel, 10);
    for (int level : {13, 14, 20}) {
        Patch patch(level, 50.0);
        patch.kinds = {giant.get()};
        // The minimum class of a 3000 m kind is 12; lower it to see the cap alone.
        giant->minLevel = 0;
        const bool placed = !verticesHolding(patch.place(), giant.get()).empty();
        EXPECT_EQ(placed, level == 13) << "level " << level;
    }
}

// ---- occupancy ------------------------------------------------------------------------

TEST(Placement, ChildUnderAnOccupiedParentVertexHoldsTheEmptyObject)
{
    auto rock = makeKind<NyAsteroid>(1.0f, 1.0f, 1.0f, 0.0f, 100.0f);
    auto plant = makeKind<NyPlant>(1.0f, 1.0f, 1.0f, 0.0f, 100.0f);
    for (int q = 0; q < 4; ++q) {
        Patch patch(3 + rock->minLevel, 50.0);
        patch.in.quadrant = q;
        patch.kinds = {rock.get()};
        // Parent vertex (row 4q/2 + 1, column 4(q%2) + 1) holds a plant (value 0),
        // the one beside it is still blocked (value 3), the one after an empty
        // marker carried down with value 0.
        const int row = 4 * (q / 2) + 1, col = 4 * (q % 2) + 1;
        patch.parentObjects[row * 9 + col] = plant.get();
        patch.parentValues[row * 9 + col + 1] = 3;
        patch.parentObjects[row * 9 + col + 2] = &patch.empty;
        const auto out = patch.place();
        // Child vertices over those parent vertices: row 2, columns 2, 4, 6.
        EXPECT_EQ(out.objects[2 * 9 + 2], &patch.empty) << "q " << q;
        EXPECT_EQ(out.values[2 * 9 + 2], 0);
        EXPECT_EQ(out.objects[2 * 9 + 4], &patch.empty);
        EXPECT_EQ(out.values[2 * 9 + 4], 3);
        EXPECT_EQ(out.objects[2 * 9 + 6], &patch.empty);
    }
}

TEST(Placement, BlockedSpaceShrinksByTheDecayPerLevel)
{
    // A 10 m rock: block value 1 + trunc(7.1) = 8. With stretch 1 the decay is
    // 2^level / 8: 4 at level 5, 16 at level 7.
    // Where the cube grid is stretched (towards the cube's corners) the cells
    // are smaller, so the decay is divided by the stretch.
    struct Case {
        int level;
        std::int32_t parentValue;
        std::int32_t expected; // at the vertices between blocked parent vertices
        bool atCubeCorner = false;
    };
    const Case cases[] = {
        {5, 10, 10 + 8 - 4}, {5, 0, 0 + 8 - 4}, // a wide kind keeps the in-between vertices of a fine patch free
        {6, 10, 10 + 8 - 8}, {7, 10, 10 + 8 - 16}, {7, 10, 10 + 8 - 9, true}, // trunc(128 / (8 √3)) = 9
        {7, 8, 0},           {8, 10, 0},
    };
    for (const Case& c : cases) {
        auto rock = makeKind<NyAsteroid>(10.0f, 1.0f, 0.0f, 0.0f, 100.0f); // density 0: nothing new
        rock->minLevel = 0;
        Patch patch(c.level, 50.0);
        if (c.atCubeCorner)
            patch.cells[placement::kCentre] = {kFace / 2, kFace / 2, kFace / 2};
        patch.kinds = {rock.get()};
        patch.parentValues[0] = c.parentValue; // child vertices 0 … 1, 9 … 10 lie around it
        const auto out = patch.place();
        EXPECT_EQ(out.values[0], c.parentValue) << "level " << c.level;
        EXPECT_EQ(out.objects[0], c.parentValue > 0 ? &patch.empty : nullptr);
        for (int k : {1, 9, 10})
            EXPECT_EQ(out.values[k], c.expected) << "level " << c.level << " vertex " << k;
        EXPECT_EQ(out.values[2], 0) << "beyond the blocked parent vertex";
    }
}

TEST(Placement, ABlockedParentVertexKeepsTheEightChildVerticesAroundIt)
{
    auto rock = makeKind<NyAsteroid>(10.0f, 1.0f, 0.0f, 0.0f, 100.0f);
    rock->minLevel = 0;
    for (int q = 0; q < 4; ++q) {
        Patch patch(7, 50.0); // decay 16 ≥ block 8: nothing is blocked by the kind alone
        patch.in.quadrant = q;
        patch.kinds = {rock.get()};
        // Parent vertex at row 1, column 1 of the quadrant lies under child vertex (2, 2).
        const int parentVertex = (4 * (q / 2) + 1) * 9 + 4 * (q % 2) + 1;
        patch.parentValues[parentVertex] = 20;
        const auto out = patch.place();
        std::set<int> blocked;
        for (int k = 0; k < kVertices; ++k)
            if (out.values[k] > 0)
                blocked.insert(k);
        EXPECT_EQ(blocked, (std::set<int>{10, 11, 12, 19, 20, 21, 28, 29, 30})) << "quadrant " << q;
        EXPECT_EQ(out.values[20], 20);
        EXPECT_EQ(out.values[30], 20 + 8 - 16);
    }
}

TEST(Placement, BlockingKindsMarkTheirVertex)
{
    auto rock = makeKind<NyAsteroid>(4.0f, 1.0f, 1.0f, 0.0f, 100.0f);
    Patch patch(3 + rock->minLevel, 50.0);
    patch.kinds = {rock.get()};
    const auto out = patch.place();
    const auto placed = verticesHolding(out, rock.get());
    ASSERT_FALSE(placed.empty());
    for (int k : placed)
        EXPECT_EQ(out.values[k], 1 + static_cast<int>(0.71 * 4.0)) << k;
}

// ---- repeatability --------------------------------------------------------------------

TEST(Placement, TheSamePatchGetsTheSameInstancesAgain)
{
    auto plant = makeKind<NyPlant>(1.0f, 1.0f, 0.5f, 0.0f, 100.0f);
    auto rock = makeKind<NyAsteroid>(1.0f, 1.0f, 0.3f, 0.0f, 30.0f);
    Patch patch(3 + plant->minLevel, 20.0);
    for (int k = 0; k < kVertices; ++k)
        patch.heights[k] = 10.0 + (k * 37) % 80;
    patch.in.maxHeight = 89.0;
    patch.in.minHeight = 10.0;
    patch.kinds = {rock.get(), plant.get()};
    const auto first = patch.place();
    std::srand(99);
    for (int i = 0; i < 1000; ++i)
        (void)random15(); // whatever else ran in between
    const auto second = patch.place();
    EXPECT_EQ(first.objects, second.objects);
    EXPECT_EQ(first.values, second.values);
}

TEST(Placement, SeedComesFromTheHighestPointAndTheStretch)
{
    struct Case {
        Vector3i centre;
        double maxHeight;
        unsigned seed;
    };
    const Case cases[] = {
        {{0, 0, kFace / 2}, 50.0, 177}, // stretch 1
        {{kFace / 2, kFace / 2, kFace / 2}, 50.0, 306}, // corner of the cube: 177 × √3
        {{0, 0, kFace / 2}, -200.0, static_cast<unsigned>(-73)}, // below the seed's offset
    };
    for (const Case& c : cases) {
        auto plant = makeKind<NyPlant>(1.0f, 1.0f, 0.5f, -1000.0f, 1000.0f);
        Patch patch(3 + plant->minLevel, c.maxHeight);
        patch.cells[placement::kCentre] = c.centre;
        patch.kinds = {plant.get()};
        EXPECT_EQ(verticesHolding(patch.place(), plant.get()), replay(c.seed, allVertices(), 127))
            << c.centre.x << "," << c.centre.y << "," << c.centre.z;
    }
}

// ---- stretch and rings ----------------------------------------------------------------

TEST(Placement, StretchFactor)
{
    struct Case {
        bool ring;
        Vector3i centre;
        float t;
    };
    const Case cases[] = {
        {false, {0, 0, kFace / 2}, 1.0f},
        {false, {kFace / 2, 0, kFace / 2}, std::sqrt(2.0f)},
        {false, {kFace / 2, -kFace / 2, kFace / 2}, std::sqrt(3.0f)},
        // Ring 1000 … 3000 m: the middle of the band and beyond stretch 1; the
        // inner edge is twice as fine as the middle.
        {true, {0, 0, 0}, 1.0f},
        {true, {0, kFace / 2, 0}, 1.0f},
        {true, {0, -kFace / 2, 0}, 2.0f},
        {true, {0, -kFace / 4, 0}, 4.0f / 3.0f},
    };
    for (const Case& c : cases) {
        Patch patch(10);
        patch.cells[placement::kCentre] = c.centre;
        patch.isRing = c.ring;
        patch.ring.innerRadius = 1000.0;
        patch.ring.outerRadius = 3000.0;
        patch.in.heights = patch.heights.data();
        patch.in.cells = patch.cells.data();
        patch.in.ring = c.ring ? &patch.ring : nullptr;
        EXPECT_FLOAT_EQ(placement::stretchFactor(patch.in), c.t) << c.centre.y;
    }
}

TEST(Placement, AsteroidsOnlyWhereTheRingIsOpaque)
{
    // A 4 × 1 ring picture: opaque, opaque, clear, clear. With the picture
    // spread once over the segment, cells of the left half are opaque.
    CImage picture;
    picture.clear();
    ASSERT_NE(picture.allocate(4, 1, GL_RGBA), nullptr);
    const unsigned char alpha[4] = {255, 255, 0, 0};
    for (int x = 0; x < 4; ++x) {
        unsigned char* p = picture.pixels + 4 * x;
        p[0] = p[1] = p[2] = 200;
        p[3] = alpha[x];
    }
    const std::int32_t F = 64;
    struct Case {
        int i;
        double alpha;
    };
    // x = frac(i / 64 + 0.5) × 4 − 0.5.
    const Case cases[] = {
        {-24, 255.0}, // x = 0: texel 0
        {-8, 255.0}, // x = 1: texel 1
        {0, 127.5}, // x = 1.5: halfway between texels 1 and 2
        {8, 0.0}, // x = 2: texel 2
        {24, 0.0}, // x = 3: texel 3
        {28, 255.0 * 0.15625}, // x = 3.25: wraps towards texel 0, smoothstep(0.25)
    };
    for (const Case& c : cases)
        EXPECT_NEAR(placement::ringAlpha(picture, Vector3i(c.i, 0, 0), F, 1), c.alpha, 1e-9) << c.i;

    auto rock = makeKind<NyAsteroid>(1.0f, 1.0f, 1.0f, -100.0f, 100.0f);
    Patch patch(3 + rock->minLevel, 0.0);
    patch.isRing = true;
    patch.ring = {1000.0, 1000.0, &picture};
    patch.in.faceResolution = F;
    for (int k = 0; k < kVertices; ++k)
        patch.cells[k] = Vector3i(-24 + (k % 9) * 4, k / 9 - 4, 0); // x = 0 … 2
    patch.kinds = {rock.get()};
    const auto out = patch.place();
    std::vector<int> candidates;
    for (int k : allVertices()) {
        const double a = placement::ringAlpha(picture, patch.cells[k], F, 1);
        if (a / 255.0 >= 0.6)
            candidates.push_back(k);
    }
    ASSERT_FALSE(candidates.empty());
    ASSERT_LT(candidates.size(), 81u);
    // Vertices of a clear part still draw a number (the height fits); they
    // just can never be accepted.
    std::srand(127);
    std::set<int> expected;
    for (int k : allVertices()) {
        const bool opaque = std::find(candidates.begin(), candidates.end(), k) != candidates.end();
        const int r = random15() & 255;
        if (opaque && r > 0)
            expected.insert(k);
    }
    // Occupancy passes only from parent to child: rocks on the same patch do
    // not keep each other away.
    EXPECT_EQ(verticesHolding(out, rock.get()), expected);
    picture.release();
}

TEST(Placement, RingVertexAlphaScalesThePicture)
{
    CImage picture;
    picture.clear();
    ASSERT_NE(picture.allocate(2, 2, GL_RGBA), nullptr);
    for (int i = 0; i < 4; ++i) {
        picture.pixels[4 * i + 3] = 255;
    }
    auto rock = makeKind<NyAsteroid>(1.0f, 1.0f, 1.0f, -100.0f, 100.0f);
    for (float vertexAlpha : {1.0f, 0.6f, 0.59f, 0.0f}) {
        Patch patch(3 + rock->minLevel, 0.0);
        patch.isRing = true;
        patch.ring = {1000.0, 1000.0, &picture};
        for (int k = 0; k < kVertices; ++k)
            patch.setColour(k, 1.0f, 1.0f, 1.0f, vertexAlpha);
        patch.kinds = {rock.get()};
        const bool any = !verticesHolding(patch.place(), rock.get()).empty();
        EXPECT_EQ(any, vertexAlpha >= 0.6f) << vertexAlpha;
    }
    picture.release();
}

// ---- the drawing frame ----------------------------------------------------------------

TEST(Placement, UprightFrameStandsAlongTheSurfaceNormalMirrored)
{
    const auto f = placement::uprightFrame(Vector3i(0, 0, 100));
    const std::array<double, 16> expected{1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(f[i], expected[i], 1e-12) << i;

    const Vector3i cells[] = {{3, -7, 100}, {100, 2, 5}, {1, 100, 1}, {0, -100, 0}, {-60, 70, 20}, {40, 80, 0}};
    for (const Vector3i& c : cells) {
        const auto m = placement::uprightFrame(c);
        const Vector3d X(m[0], m[1], m[2]), Y(m[4], m[5], m[6]), Z(m[8], m[9], m[10]);
        const Vector3d n = Vector3d(c.x, c.y, c.z).normalized();
        EXPECT_NEAR((Y - n).length(), 0.0, 1e-12);
        EXPECT_NEAR(X.length(), 1.0, 1e-12);
        EXPECT_NEAR(Z.length(), 1.0, 1e-12);
        EXPECT_NEAR(X.dot(Y), 0.0, 1e-12);
        EXPECT_NEAR(X.dot(Z), 0.0, 1e-12);
        EXPECT_NEAR(Y.dot(Z), 0.0, 1e-12);
        // A mirror image, not a rotation.
        EXPECT_NEAR(X.cross(Y).dot(Z), -1.0, 1e-12) << c.x << "," << c.y << "," << c.z;
    }
}

TEST(Placement, NoPatchDataPlacesNothing)
{
    auto plant = makeKind<NyPlant>(1.0f, 1.0f, 1.0f, 0.0f, 100.0f);
    placement::PatchInput in;
    std::vector<NyStaticObject*> kinds{plant.get()};
    in.kinds = kinds;
    EXPECT_FALSE(placement::placeObjects(in).any());
}

} // namespace
