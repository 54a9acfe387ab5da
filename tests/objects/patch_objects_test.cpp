// Surface objects on real terrain patches: the quadtree places them on every
// child it creates, a merged and re-split patch gets the same instances back,
// and finer patches under an instance hold the empty marker.
#include "bodies/LODObject.h"
#include "common/MessageCapture.h"
#include "objects/NyAsteroid.h"
#include "objects/NyPlant.h"
#include "terrain/PatchObjects.h"
#include "scene/Random.h"
#include "terrain/CubeFace.h"
#include "terrain/NyQuadtree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// A sphere body with a gentle relief that depends only on the cell (so a patch
// built twice is the same) and green ground everywhere.
class MeadowBody : public LODObject {
public:
    double radius = 100000.0;

    MeadowBody()
    {
        faceResolution = 1 << 16;
        reliefHeight = 50.0;
        heightfieldSize = 256;
        heightfieldLevel = 11;
        boundingRadius = radius + reliefHeight;
    }

    void readConfig(const QDomElement&) override { }
    SurfaceCell positionToCell(double, double, double) const override { return {}; }
    Vector3d cellToPosition(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t, double height) const override
    {
        return Vector3d(i, j, k).normalized() * (radius + height);
    }
    Vector3d cellNormal(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t) const override
    {
        return Vector3d(i, j, k).normalized();
    }
    double cellHeight(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t, double) const override
    {
        const std::uint32_t h = static_cast<std::uint32_t>(i) * 73856093u ^ static_cast<std::uint32_t>(j) * 19349663u ^
            static_cast<std::uint32_t>(k) * 83492791u;
        return 20.0 + static_cast<double>(h % 1000) / 100.0; // 20 … 30 m
    }
    RGBA cellColour(double, std::int32_t, std::int32_t, std::int32_t) const override
    {
        return {0.2f, 0.7f, 0.1f, 1.0f};
    }

    std::unique_ptr<NyQuadtree> makeRoot()
    {
        const CubeFace cube = CubeFace::forFace(0, faceResolution);
        auto root = std::make_unique<NyQuadtree>(0, faceResolution / 2, faceResolution / 2, 16, this);
        root->initRoot(cube.centre, cube.axis1, cube.axis2);
        return root;
    }
};

// Creates children along `path` (one quadrant per level) and returns the last.
NyQuadtree* descend(NyQuadtree& root, const std::vector<int>& path)
{
    NyQuadtree* node = &root;
    for (int q : path) {
        if (!node->children[q])
            node->createChild(q);
        node = node->children[q].get();
    }
    return node;
}

struct PatchObjects : ::testing::Test {
    MessageCapture quiet;
    MeadowBody body;
    std::unique_ptr<NyQuadtree> root = body.makeRoot();

    template <class Kind> Kind* addKind(float width, float density, float minH = 0.0f, float maxH = 100.0f)
    {
        auto* kind = new Kind; // the body owns its kinds
        kind->configure(width, width, "", density, minH, maxH);
        body.surfaceObjects.push_back(kind);
        return kind;
    }
};

// Down to level 6 (1 × 1 plants live on levels 4 … 6).
const std::vector<int> kToLevel6{0, 3, 1, 2, 0, 1, 3, 2, 1, 0};

TEST_F(PatchObjects, EveryNewChildIsFurnished)
{
    NyPlant* plant = addKind<NyPlant>(1.0f, 0.8f);
    NyQuadtree* patch = descend(*root, kToLevel6);
    ASSERT_EQ(patch->level, 6);
    ASSERT_TRUE(patch->vertexObjects);
    ASSERT_TRUE(patch->vertexObjectValues);
    int plants = 0;
    for (int k = 0; k < NyQuadtree::vertexCount; ++k)
        plants += patch->vertexObjects[k] == plant;
    EXPECT_GT(plants, 30);
    // The coarser patches on the way were too coarse for the plant.
    EXPECT_FALSE(root->children[0]->vertexObjects);
}

TEST_F(PatchObjects, ARebuiltPatchGetsTheSameInstances)
{
    addKind<NyAsteroid>(1.0f, 0.3f, 0.0f, 25.0f);
    addKind<NyPlant>(1.0f, 0.5f);
    NyQuadtree* parent = descend(*root, {0, 3, 1, 2, 0, 1, 3, 2, 1});
    for (int q = 0; q < 4; ++q) {
        parent->createChild(q);
        ASSERT_TRUE(parent->children[q]->vertexObjects);
        const std::vector<NyStaticObject*> first(parent->children[q]->vertexObjects.get(),
                                                 parent->children[q]->vertexObjects.get() + 81);
        const std::vector<std::int32_t> firstValues(parent->children[q]->vertexObjectValues.get(),
                                                    parent->children[q]->vertexObjectValues.get() + 81);
        // Merged, something else draws random numbers, split again.
        parent->children[q].reset();
        std::srand(4711);
        for (int i = 0; i < 100; ++i)
            (void)random15();
        parent->createChild(q);
        const NyQuadtree& again = *parent->children[q];
        EXPECT_EQ(std::vector<NyStaticObject*>(again.vertexObjects.get(), again.vertexObjects.get() + 81), first)
            << "quadrant " << q;
        EXPECT_EQ(std::vector<std::int32_t>(again.vertexObjectValues.get(), again.vertexObjectValues.get() + 81),
                  firstValues);
    }
}

TEST_F(PatchObjects, FinerPatchesUnderAnInstanceHoldTheEmptyMarker)
{
    NyPlant* plant = addKind<NyPlant>(1.0f, 1.0f);
    NyQuadtree* parent = descend(*root, kToLevel6);
    for (int q = 0; q < 4; ++q) {
        parent->createChild(q);
        const NyQuadtree& child = *parent->children[q];
        ASSERT_TRUE(child.vertexObjects);
        for (int i = 0; i < 9; i += 2) {
            for (int j = 0; j < 9; j += 2) {
                const int z = (4 * (q / 2) + i / 2) * 9 + 4 * (q % 2) + j / 2;
                const int k = i * 9 + j;
                if (parent->vertexObjects[z] != nullptr)
                    EXPECT_EQ(child.vertexObjects[k], body.emptyObject) << "quadrant " << q << " vertex " << k;
                else
                    EXPECT_NE(child.vertexObjects[k], body.emptyObject) << "quadrant " << q << " vertex " << k;
            }
        }
        // The in-between vertices are free for new plants.
        int plants = 0;
        for (int k = 0; k < 81; ++k)
            plants += child.vertexObjects[k] == plant;
        EXPECT_GT(plants, 30) << "quadrant " << q;
    }
}

TEST_F(PatchObjects, BodiesWithoutKindsKeepNoOccupancy)
{
    NyQuadtree* patch = descend(*root, kToLevel6);
    EXPECT_FALSE(patch->vertexObjects);
    EXPECT_FALSE(patch->vertexObjectValues);
}

} // namespace
