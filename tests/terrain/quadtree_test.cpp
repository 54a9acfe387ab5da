// The terrain quadtree on a small sphere body: splitting and merging around the
// observer, child geometry, neighbour flags, texture restarts, local origins
// and the height lookup.
#include "quadtree_body.h"

#include "scene/C3DCamera.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// F is the body's default face resolution, 2^16 cells. kTop = F/2 = 32768 is the z cell of the +z
// face plane, because positionToCell pins the dominant coordinate to ±resolution/2.
constexpr std::int32_t F = 1 << 16;
constexpr std::int32_t kTop = F / 2;

// A level-10 patch in the middle of face 0: centre cell (0, 0, F/2), 1024 cells wide.
std::unique_ptr<NyQuadtree> levelTenNode(QuadtreeTestBody& body)
{
    // The arguments follow makeRoot's pattern: face 0, centreU and centreV at kTop, then the
    // level. With axes 1024 cells long the grid runs from -512 to 512 in x and y, so quadrant 0's
    // centre sits at (-256, -256, kTop).
    auto node = std::make_unique<NyQuadtree>(0, kTop, kTop, 10, &body);
    node->initRoot({0, 0, kTop}, {1024, 0, 0}, {0, 1024, 0});
    return node;
}

// Children are one level below their parent, so the finest level is the minimum over the whole
// subtree, found recursively. A childless node returns its own level.
int finestLevel(const NyQuadtree& node)
{
    int finest = node.level;
    for (const auto& child : node.children)
        if (child)
            finest = std::min(finest, finestLevel(*child));
    return finest;
}

// Creates the child in the same quadrant at each step and returns the deepest node. With zero
// steps it returns `from` itself.
NyQuadtree& descend(NyQuadtree& from, int quadrant, int steps)
{
    NyQuadtree* node = &from;
    for (int s = 0; s < steps; ++s) {
        node->createChild(quadrant);
        node = node->children[quadrant].get();
    }
    return *node;
}

} // namespace

TEST(QuadtreeSplit, SplitDistanceGrowsWithQuality)
{
    struct Case {
        int level;
        int quality;
        std::int64_t cells;
    };
    // The expected distances are the level's cell size times a factor from the quality. Quality 0
    // gives ×2: 2^10 × 2 = 2048 and 2^3 × 2 = 16. Quality 5 gives ×7: 2^10 × 7 = 7168.
    const Case cases[] = {{10, 0, 2048}, {10, 5, 7168}, {3, 0, 16}, {26, 5, std::int64_t{7} << 26}};
    for (const Case& c : cases)
        EXPECT_EQ(NyQuadtree::splitDistance(c.level, c.quality), c.cells) << c.level << "/" << c.quality;
}

TEST(QuadtreeSplit, QuadrantSplitsExactlyWithinTheSplitDistance)
{
    QuadtreeTestBody body;
    auto node = levelTenNode(body);
    // Vertex index quadrantCentre[0] lies a quarter of the patch width below and to the left of
    // the centre: -1024/4 = -256 in both x and y.
    const Vector3i centre0 = node->cells[NyQuadtree::quadrantCentre[0]];
    ASSERT_EQ(centre0, Vector3i(-256, -256, kTop));

    // Without an engine the quality is 0: 2^10 × 2 cells.
    node->update(nullptr, centre0 - Vector3i(2048, 0, 0), 3);
    ASSERT_TRUE(node->children[0]);
    EXPECT_TRUE(node->children[0]->ready);
    EXPECT_FALSE(node->children[1]) << "quadrant 1 is 512 cells farther away";

    // At 2049 cells the same update removes the child that the previous one built.
    node->update(nullptr, centre0 - Vector3i(2049, 0, 0), 3);
    EXPECT_FALSE(node->children[0]) << "one cell beyond the distance merges the quadrant";
}

TEST(QuadtreeSplit, MinimumLevelBoundsTheRefinement)
{
    QuadtreeTestBody body;
    auto node = levelTenNode(body);
    const Vector3i centre = node->cells[NyQuadtree::centreVertex];

    // The node is already at minimum level 10. patchCount counts the node itself, so 1 means no
    // children.
    node->update(nullptr, centre, 10);
    EXPECT_EQ(node->patchCount(), 1u) << "a node at the minimum level never splits";

    // With the observer on the centre, every level down to the minimum lies within its split
    // distance.
    node->update(nullptr, centre, 5);
    EXPECT_EQ(finestLevel(*node), 5);

    node->update(nullptr, centre, 8);
    EXPECT_EQ(finestLevel(*node), 8) << "raising the minimum deletes the finer subtrees";
}

TEST(QuadtreeSplit, OutsideTheFrustumNothingIsBuiltAndWhatIsNearIsKept)
{
    QuadtreeTestBody body;
    auto node = levelTenNode(body);
    const Vector3i centre = node->cells[NyQuadtree::centreVertex];
    // The camera fields are set directly. `away` has culling on and every plane normal on +z, with
    // its apex far above. `facing` has culling off, so nothing is rejected.
    C3DCamera away;
    // Every plane faces away from the patch.
    away.frustumTest = true;
    away.frustumApex = Vector3d(0.0, 0.0, 1.0e7);
    away.planeNormals.fill(Vector3d(0.0, 0.0, 1.0));
    C3DCamera facing;
    facing.frustumTest = false;

    node->update(&away, centre, 5);
    EXPECT_FALSE(node->visible);
    EXPECT_EQ(node->patchCount(), 1u) << "nothing is built out of view";

    node->update(&facing, centre, 5);
    EXPECT_TRUE(node->visible);
    const std::size_t seen = node->patchCount();
    ASSERT_GT(seen, 5u);

    // A turn of the head: the patches stay, and turning back rebuilds nothing.
    const std::int64_t created = NyQuadtree::createdCount;
    node->update(&away, centre, 5);
    EXPECT_FALSE(node->visible);
    EXPECT_EQ(node->patchCount(), seen);
    node->update(&facing, centre, 5);
    EXPECT_EQ(node->patchCount(), seen);
    EXPECT_EQ(NyQuadtree::createdCount, created);

    // Out of view and out of range: merged as in view, so memory follows what
    // is near.
    node->update(&away, centre + Vector3i(1 << 20, 0, 0), 5);
    EXPECT_EQ(node->patchCount(), 1u);
}

TEST(QuadtreeSplit, NeighbourFlagsMarkSplitNeighboursInStoredOrder)
{
    QuadtreeTestBody body;
    auto node = levelTenNode(body);
    const Vector3i c = node->cells[NyQuadtree::centreVertex];
    // In the 9×9 vertex grid, vertex 8 ends the first row and vertex 72 starts the last. These
    // differences span one whole patch along each axis.
    const Vector3i a1 = node->cells[8] - node->cells[0];
    const Vector3i a2 = node->cells[72] - node->cells[0];
    ASSERT_EQ(a1, Vector3i(1024, 0, 0));
    ASSERT_EQ(a2, Vector3i(0, 1024, 0));
    // twoT is 4096 cells. The cases place the observer this far outward from the neighbour's
    // centre.
    const std::int64_t twoT = 2 * NyQuadtree::splitDistance(10, 0);

    struct Case {
        int edge;
        Vector3i neighbour;
        Vector3i outward;
        int storedAt;
    };
    // Each case puts the neighbour one patch width across the given edge. The stored slot is (edge
    // + 2) % 4, so neighbourSplit's index differs from the edge number that edgeSplit and
    // neighbourMask use.
    const Case cases[] = {
        {0, c - a2, {0, -1, 0}, 2},
        {1, c + a1, {1, 0, 0}, 3},
        {2, c + a2, {0, 1, 0}, 0},
        {3, c - a1, {-1, 0, 0}, 1},
    };
    for (const Case& k : cases) {
        const auto d = static_cast<std::int32_t>(twoT);
        // At exactly twice the split distance the neighbour counts as split. Every other neighbour
        // lies at least a patch width farther away, so only this edge's bit is set.
        const Vector3i onTheLimit = k.neighbour + Vector3i(k.outward.x * d, k.outward.y * d, k.outward.z * d);
        node->update(nullptr, onTheLimit, 3);
        EXPECT_TRUE(node->edgeSplit(k.edge)) << "edge " << k.edge;
        EXPECT_TRUE(node->neighbourSplit[k.storedAt]) << "edge " << k.edge;
        EXPECT_EQ(node->neighbourMask(), 1 << k.edge) << "edge " << k.edge;

        // One cell farther out clears the flag, so the limit is inclusive.
        node->update(nullptr, onTheLimit + k.outward, 3);
        EXPECT_EQ(node->neighbourMask(), 0) << "edge " << k.edge << " one cell beyond";
    }
}

TEST(QuadtreeChild, InheritsEvenVerticesAndRefinesTheOthers)
{
    QuadtreeTestBody body;
    auto root = body.makeRoot();
    for (int q = 0; q < 4; ++q) {
        root->createChild(q);
        const NyQuadtree& child = *root->children[q];
        EXPECT_EQ(child.level, root->level - 1);
        // The root spans F cells, so each child centre is offset by ±F/4. Column q % 2 picks the
        // side in u and row q / 2 picks the side in v.
        EXPECT_EQ(child.centreU, root->centreU + (q % 2) * F / 2 - F / 4) << q;
        EXPECT_EQ(child.centreV, root->centreV + (q / 2) * F / 2 - F / 4) << q;
        // The child's 9×9 grid covers a 5×5 corner of the parent's grid, starting at parent row r0
        // and column c0. An even child vertex (i, j) is parent vertex (r0 + i/2, c0 + j/2).
        const int r0 = 4 * (q / 2);
        const int c0 = 4 * (q % 2);
        for (int i = 0; i < 9; ++i) {
            for (int j = 0; j < 9; ++j) {
                const int k = 9 * i + j;
                const int p0 = 9 * (r0 + i / 2) + c0 + j / 2;
                if (i % 2 == 0 && j % 2 == 0) {
                    EXPECT_EQ(child.cells[k], root->cells[p0]) << q << ":" << k;
                    EXPECT_EQ(child.heights[k], root->heights[p0]) << q << ":" << k;
                    continue;
                }
                // An odd child vertex is the integer midpoint of two parent vertices. For odd j it
                // takes the right neighbour (+1), for odd i the one below (+9), and for both it
                // takes the diagonal (+10). For example, quadrant 3's vertex 10 averages parent
                // vertices 40 and 50.
                const int p1 = i % 2 == 0 ? p0 + 1 : (j % 2 == 0 ? p0 + 9 : p0 + 10);
                const Vector3i a = root->cells[p0];
                const Vector3i b = root->cells[p1];
                const Vector3i mid((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
                EXPECT_EQ(child.cells[k], mid) << q << ":" << k;
                const double expected =
                    body.cellHeight(mid.x, mid.y, mid.z, child.level, (root->heights[p0] + root->heights[p1]) / 2);
                EXPECT_EQ(child.heights[k], expected) << q << ":" << k;
            }
        }
    }
}

TEST(QuadtreeChild, GeometryIsConsistent)
{
    QuadtreeTestBody body;
    auto root = body.makeRoot();
    // Root level 16 minus three steps in quadrant 3 gives a level-13 patch.
    NyQuadtree& node = descend(*root, 3, 3);
    double lowest = 1e300, highest = -1e300;
    for (int k = 0; k < 81; ++k) {
        const Vector3d& p = node.positions[k];
        EXPECT_LE((p - node.positions[40]).length(), node.boundingRadius) << k;
        // Interior normals come from the relief, the border keeps interpolated
        // ones; either way they point away from the body.
        const Vector3d up = (p + node.localOrigin).normalized();
        const Vector3d n(node.normals[3 * k], node.normals[3 * k + 1], node.normals[3 * k + 2]);
        EXPECT_NEAR(n.length(), 1.0, 1e-5) << k;
        EXPECT_GT(n.dot(up), 0.9) << k;
        lowest = std::min(lowest, node.heights[k]);
        highest = std::max(highest, node.heights[k]);
    }
    // minHeight and maxHeight must equal the extremes of the 81 heights exactly, not merely bound
    // them.
    EXPECT_EQ(node.minHeight, lowest);
    EXPECT_EQ(node.maxHeight, highest);
    EXPECT_EQ(node.position, node.positions[40] + node.localOrigin);
}

TEST(QuadtreeChild, TextureCoordinatesRestartOneLevelBelowTheHeightImage)
{
    QuadtreeTestBody body;
    ASSERT_EQ(body.heightfieldLevel, 11);
    auto root = body.makeRoot();
    // Five steps down from root level 16 reach the height image's level 11.
    NyQuadtree& atImageLevel = descend(*root, 0, 16 - 11);
    ASSERT_EQ(atImageLevel.level, 11);
    // Inherited from the root: the patch spans 1/32 of the face in unit 0.
    EXPECT_FLOAT_EQ(atImageLevel.texCoords0[2 * 8] - atImageLevel.texCoords0[0], 1.0f / 32.0f);

    NyQuadtree& below = descend(atImageLevel, 0, 1);
    NyQuadtree& further = descend(below, 0, 1);
    for (int j = 0; j < 9; ++j) {
        const int k = j; // the first row: t = 0, s along the row
        // At level 10 the coordinates start over from 0 at vertex 0. Across the 8 cells of a row,
        // unit 0 spans 4, unit 1 spans 256 and unit 2 spans 16384.
        EXPECT_EQ(below.texCoords0[2 * k], j * 0.5f) << j;
        EXPECT_EQ(below.texCoords1[2 * k], j * 32.0f) << j;
        EXPECT_EQ(below.texCoords2[2 * k], j * 2048.0f) << j;
        EXPECT_EQ(below.texCoords0[2 * k + 1], 0.0f) << j;
        // The next level continues by averaging.
        EXPECT_EQ(further.texCoords0[2 * k], j * 0.25f) << j;
        EXPECT_EQ(further.texCoords1[2 * k], j * 16.0f) << j;
    }
    // Vertex 80 is the last row, so t = 8 × 0.5 = 4, the same span as s.
    EXPECT_EQ(below.texCoords0[2 * 80 + 1], 4.0f);
}

TEST(QuadtreeChild, NearLevelSubtreeSharesOneLocalOrigin)
{
    QuadtreeTestBody body;
    auto root = body.makeRoot();
    // Two steps down from level 16 give level 14. Above the near level positions are absolute, so
    // the origin is zero.
    NyQuadtree& above = descend(*root, 1, 16 - 14);
    ASSERT_EQ(above.level, 14);
    EXPECT_EQ(above.localOrigin, Vector3d());

    NyQuadtree& near = descend(above, 2, 1);
    ASSERT_EQ(near.level, NyQuadtree::nearLevel);
    // At nearLevel the origin is the patch's own centre point. That point lies near the body's
    // surface, more than 0.9 × radius from its centre.
    EXPECT_GT(near.localOrigin.length(), body.radius * 0.9);
    EXPECT_EQ(near.positions[40], Vector3d());
    EXPECT_EQ(near.position, near.localOrigin);

    NyQuadtree& child = descend(near, 3, 1);
    NyQuadtree& grandchild = descend(child, 0, 1);
    // For `above`, at level 14, the shared-origin check is skipped. Its zero origin still makes
    // the position check below an absolute one.
    for (const NyQuadtree* node : {&above, &near, &child, &grandchild}) {
        if (node->level <= NyQuadtree::nearLevel)
            EXPECT_EQ(node->localOrigin, near.localOrigin) << node->level;
        for (int k = 0; k < 81; ++k) {
            const Vector3i& c = node->cells[k];
            const Vector3d expected = body.cellToPosition(c.x, c.y, c.z, 0, node->heights[k]);
            EXPECT_NEAR((node->positions[k] + node->localOrigin - expected).length(), 0.0, 1e-6)
                << node->level << ":" << k;
            if (node->level <= NyQuadtree::nearLevel)
                EXPECT_LT(node->positions[k].length(), 50000.0) << "relative positions stay small";
        }
    }
}

// Every vertex's point, at every level of a descent, is exactly the body's
// point for its cell at its shown height (sea level where a sea covers it
// above the near levels), in the patch's own frame: absolute above the near
// level, relative to the near-level ancestor's centre from there on. Points a
// child takes over from its parent must not slip into another frame or keep
// a height the parent showed differently.
TEST(QuadtreeChild, EveryPointIsItsCellsPointInThePatchsFrame)
{
    class SeaBody : public QuadtreeTestBody {
    public:
        bool sea = false;
        bool hasSea() const override { return sea; }
        // Half of the relief lies under the sea.
        double cellHeight(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t level,
                          double base) const override
        {
            // The bool turns the shift on only at level 15, the root's children. Every height
            // refined there, and everything inherited from it, drops by 200.
            return QuadtreeTestBody::cellHeight(i, j, k, level, base) - 200.0 * (level == 15);
        }
    };
    for (const bool sea : {false, true}) {
        SeaBody body;
        body.sea = sea;
        auto root = body.makeRoot();
        std::vector<NyQuadtree*> patches;
        NyQuadtree* node = root.get();
        // Two quadrants at each level, one of them carried on down.
        while (node->level > 3) {
            // level % 4 and 3 - level % 4 always differ, since they add up to 3. So each level
            // gets two distinct quadrants.
            for (int q : {node->level % 4, 3 - node->level % 4}) {
                node->createChild(q);
                patches.push_back(node->children[q].get());
            }
            // node->level is still the parent's here, so the descent follows the first quadrant
            // just created.
            node = node->children[node->level % 4].get();
        }
        int underSea = 0;
        for (const NyQuadtree* patch : patches) {
            const Vector3d origin = patch->level <= NyQuadtree::nearLevel ? patch->localOrigin : Vector3d();
            for (int k = 0; k < NyQuadtree::vertexCount; ++k) {
                const Vector3i& c = patch->cells[k];
                const double h = patch->heights[k];
                // Above the near level, a point below zero height over a sea is expected at sea
                // level 0. At the near level and below, the actual height is kept.
                const bool flat = sea && patch->level + 1 > NyQuadtree::nearLevel + 1 && h < 0.0;
                underSea += flat;
                Vector3d expected = body.cellToPosition(c.x, c.y, c.z, 0, flat ? 0.0 : h);
                if (patch->level <= NyQuadtree::nearLevel)
                    expected -= origin;
                // memcmp requires the stored point to match bit for bit, not just within a
                // tolerance.
                EXPECT_EQ(std::memcmp(&patch->positions[k], &expected, sizeof expected), 0)
                    << (sea ? "sea, " : "") << "level " << patch->level << " vertex " << k;
            }
            const Vector3i& c = patch->cells[NyQuadtree::centreVertex];
            const double h = patch->heights[NyQuadtree::centreVertex];
            const bool flat = sea && patch->level + 1 > NyQuadtree::nearLevel + 1 && h < 0.0;
            // The centre position is absolute at every level, with the same sea rule.
            EXPECT_EQ(patch->position, body.cellToPosition(c.x, c.y, c.z, 0, flat ? 0.0 : h))
                << "centre, level " << patch->level;
        }
        if (sea)
            EXPECT_GT(underSea, 0) << "the sea must flatten some points for the test to mean anything";
    }
}

TEST(QuadtreeHeight, TiesFollowTheLowerQuadrant)
{
    QuadtreeTestBody body;
    auto root = body.makeRoot();
    // Halfway between the centres of quadrants 0 and 1.
    const Vector3i tie(0, -F / 4, kTop);
    EXPECT_EQ(root->nearestQuadrant(tie), 0);
    EXPECT_EQ(root->nearestQuadrant(Vector3i(1, -F / 4, kTop)), 1);

    root->createChild(0);
    root->createChild(1);
    // Filling each child with a marker height shows which child heightAt asks.
    root->children[0]->heights.fill(111.0);
    root->children[1]->heights.fill(777.0);
    EXPECT_EQ(root->heightAt(tie), 111.0);
    EXPECT_EQ(root->heightAt(Vector3i(F / 4, -F / 4, kTop)), 777.0);

    // Without a child the patch's own nearest vertex answers.
    root->children[0].reset();
    // The root's grid spacing is F/8. The point lies 3 cells from row 2, column 2, which is vertex
    // 9 × 2 + 2 = 20.
    EXPECT_EQ(root->heightAt(Vector3i(-F / 4 + 3, -F / 4, kTop)), root->heights[20]);
}

TEST(QuadtreeDrawOrder, QuadrantsNearestTheObserverComeFirst)
{
    QuadtreeTestBody body;
    auto root = body.makeRoot();
    // Quadrant centres: 0 at (-F/4, -F/4), 1 at (F/4, -F/4), 2 at (-F/4, F/4), 3 at (F/4, F/4).
    const struct {
        Vector3i observer;
        std::array<int, 4> order;
    } cases[] = {
        {Vector3i(-F / 4, -F / 4, kTop), {0, 1, 2, 3}}, // on a centre; 1 and 2 tie
        {Vector3i(F / 2, F / 2, kTop), {3, 1, 2, 0}}, // beyond the corner of quadrant 3
        {Vector3i(F / 4 + 1, -F / 4, kTop), {1, 0, 3, 2}}, // 0 and 3 tie one step further
        {Vector3i(-F / 4, F / 4 - 1, kTop + 5000), {2, 0, 3, 1}}, // high above quadrant 2
        {Vector3i(0, 0, kTop), {0, 1, 2, 3}}, // all four tie
    };
    for (const auto& c : cases)
        EXPECT_EQ(root->quadrantsNearestFirst(c.observer), c.order)
            << c.observer.x << ", " << c.observer.y << ", " << c.observer.z;
}

TEST(QuadtreeSplit, PatchRebuiltAfterAMergeIsIdentical)
{
    QuadtreeTestBody body;
    auto node = levelTenNode(body);
    // With minimum level 9 the level-10 node can make only one layer of children, so quadrant 2 is
    // a single patch.
    const Vector3i near = node->cells[NyQuadtree::quadrantCentre[2]];
    const Vector3i far = near + Vector3i(100000, 0, 0);

    node->update(nullptr, near, 9);
    ASSERT_TRUE(node->children[2]);
    const NyQuadtree& first = *node->children[2];
    // The snapshot collects the bytes of every built array and scalar. A byte-for-byte match shows
    // the rebuild depends only on the cell, the level and the parent.
    auto snapshot = [](const NyQuadtree& p) {
        std::vector<unsigned char> bytes;
        auto add = [&](const void* data, std::size_t size) {
            const auto* b = static_cast<const unsigned char*>(data);
            bytes.insert(bytes.end(), b, b + size);
        };
        add(p.positions.data(), sizeof p.positions);
        add(p.normals.data(), sizeof p.normals);
        add(p.texCoords0.data(), sizeof p.texCoords0);
        add(p.texCoords1.data(), sizeof p.texCoords1);
        add(p.texCoords2.data(), sizeof p.texCoords2);
        add(p.colours.data(), sizeof p.colours);
        add(p.heights.data(), sizeof p.heights);
        add(p.cells.data(), sizeof p.cells);
        add(&p.boundingRadius, sizeof p.boundingRadius);
        add(&p.minHeight, sizeof p.minHeight);
        add(&p.maxHeight, sizeof p.maxHeight);
        add(&p.localOrigin, sizeof p.localOrigin);
        return bytes;
    };
    // The snapshot must be taken before the merge, because the merge destroys the child that
    // `first` refers to.
    const std::vector<unsigned char> before = snapshot(first);

    node->update(nullptr, far, 9);
    ASSERT_FALSE(node->children[2]);
    node->update(nullptr, near, 9);
    ASSERT_TRUE(node->children[2]);
    EXPECT_EQ(snapshot(*node->children[2]), before);
}

// Where clouds hand over from their picture to the fine textures, the vertex
// colours under the picture pass keep only what the picture leaves uncovered.
TEST(QuadtreeSeeThrough, BaseAndPicturePassTogetherCoverWhatThePictureAloneCovers)
{
    for (float alpha : {0.0f, 0.03f, 0.4f, 0.9f, 1.0f}) {
        for (float weight : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
            const float base = NyQuadtree::seeThroughBaseAlpha(alpha, weight);
            ASSERT_GE(base, 0.0f);
            ASSERT_LE(base, 1.0f);
            // The picture pass (weight × alpha) laid over the base.
            const float together = weight * alpha + base * (1.0f - weight * alpha);
            EXPECT_NEAR(together, alpha, 1e-5f) << "alpha " << alpha << ", weight " << weight;
        }
        // At weight 1 the picture covers alpha by itself, so the base must add nothing. At weight
        // 0 the base alone carries alpha.
        EXPECT_EQ(NyQuadtree::seeThroughBaseAlpha(alpha, 1.0f), 0.0f) << "beside a coarser patch the picture alone";
        EXPECT_FLOAT_EQ(NyQuadtree::seeThroughBaseAlpha(alpha, 0.0f), alpha) << "inside, the vertex colours alone";
    }
}
