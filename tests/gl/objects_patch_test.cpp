// The object walk over one patch: which vertices are drawn, under which
// matrix and colour, at which grid distance, and what the frustum keeps out.
// A recording kind stands in for the real ones.
#include "bodies/LODObject.h"
#include "bodies/NyRing.h"
#include "app/OffscreenGL.h"
#include "objects/NyStaticObject.h"
#include "terrain/PatchObjects.h"
#include "objects/Placement.h"
#include "scene/C3DCamera.h"
#include "terrain/NyQuadtree.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

class FlatBody : public LODObject {
public:
    FlatBody() { faceResolution = 1 << 16; }
    void readConfig(const QDomElement&) override { }
    SurfaceCell positionToCell(double, double, double) const override { return {}; }
    Vector3d cellToPosition(std::int32_t, std::int32_t, std::int32_t, std::int32_t, double) const override
    {
        return {};
    }
    Vector3d cellNormal(std::int32_t, std::int32_t, std::int32_t, std::int32_t) const override { return {0, 1, 0}; }
    double cellHeight(std::int32_t, std::int32_t, std::int32_t, std::int32_t, double) const override { return 0.0; }
    RGBA cellColour(double, std::int32_t, std::int32_t, std::int32_t) const override { return {1, 1, 1, 1}; }
};

struct Drawn {
    int gridDistance;
    std::array<double, 16> modelview;
    std::array<float, 4> colour;
    Vector3d position;
    const C3DBase* parent;
};

class RecordingKind : public NyStaticObject {
public:
    std::vector<Drawn> drawn;
    int drawInstance(int gridDistance) override
    {
        Drawn d{gridDistance, {}, {}, position, parent};
        glGetDoublev(GL_MODELVIEW_MATRIX, d.modelview.data());
        glGetFloatv(GL_CURRENT_COLOR, d.colour.data());
        drawn.push_back(d);
        return 7;
    }
};

struct PatchWalk : ::testing::Test {
    OffscreenGL gl{16, 16};
    FlatBody body;
    RecordingKind kind;
    C3DCamera camera;
    std::unique_ptr<NyQuadtree> patch;

    void SetUp() override
    {
        ASSERT_TRUE(gl.valid()) << "no offscreen OpenGL";
        gl.makeCurrent();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        kind.boundingRadius = 1.0;
        patch = std::make_unique<NyQuadtree>(0, 0, 0, 13, &body);
        patch->localOrigin = Vector3d(1000.0, 2000.0, 3000.0);
        for (int k = 0; k < 81; ++k) {
            patch->positions[k] = Vector3d(k % 9, 0.5 * k, -(k / 9));
            patch->cells[k] = Vector3i(100 + k % 9, 200 + k / 9, 30000);
            patch->colours[4 * k] = (k % 9) / 8.0f;
            patch->colours[4 * k + 1] = (k / 9) / 8.0f;
            patch->colours[4 * k + 2] = 0.5f;
            patch->colours[4 * k + 3] = 0.25f;
        }
        patch->vertexObjects = std::make_unique<NyStaticObject*[]>(81);
        patch->vertexObjectValues = std::make_unique<std::int32_t[]>(81);
        body.observerCell = Vector3i(103, 205, 30010);
    }
};

TEST_F(PatchWalk, DrawsEachInstanceUprightAtItsVertex)
{
    // Rows and columns 0 … 7 are drawn (vertices 0, 21, 40, 70); row 8 and
    // column 8 (8, 44, 72, 80) belong to the neighbours; the empty marker
    // draws nothing.
    for (int k : {21, 0, 70, 8, 72, 80, 40, 44})
        patch->vertexObjects[k] = &kind;
    patch->vertexObjects[30] = body.emptyObject;
    body.drawCount = 5;
    drawPatchObjects(*patch, &camera);

    const int expected[] = {0, 21, 40, 70};
    ASSERT_EQ(kind.drawn.size(), 4u);
    EXPECT_EQ(body.drawCount, 5 + 4 * 7);
    const auto frame = placement::uprightFrame(patch->cells[0]);
    for (int n = 0; n < 4; ++n) {
        const int k = expected[n];
        const Drawn& d = kind.drawn[n];
        const Vector3d& p = patch->positions[k];
        // OpenGL keeps its matrices in single precision.
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(d.modelview[i], frame[i], 1e-6) << "vertex " << k << " element " << i;
        EXPECT_NEAR(d.modelview[12], p.x, 1e-5);
        EXPECT_NEAR(d.modelview[13], p.y, 1e-5);
        EXPECT_NEAR(d.modelview[14], p.z, 1e-5);
        EXPECT_FLOAT_EQ(d.colour[0], patch->colours[4 * k]);
        EXPECT_FLOAT_EQ(d.colour[1], patch->colours[4 * k + 1]);
        EXPECT_FLOAT_EQ(d.colour[2], patch->colours[4 * k + 2]);
        EXPECT_FLOAT_EQ(d.colour[3], 1.0f) << "the vertex alpha is not used";
        const Vector3i& c = patch->cells[k];
        EXPECT_EQ(d.gridDistance, std::abs(103 - c.x) + std::abs(205 - c.y) + std::abs(30010 - c.z));
        // The kind stood for this instance in the frustum test.
        EXPECT_EQ(d.position, p + patch->localOrigin);
        EXPECT_EQ(d.parent, &body);
    }
    // The matrix stack is as it was.
    GLdouble after[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(after[i], i % 5 == 0 ? 1.0 : 0.0);
}

TEST_F(PatchWalk, InstancesOutsideTheFrustumAreSkipped)
{
    // Every plane says "in front means z below the apex": instances whose
    // sphere lies wholly above z = 0 are out.
    camera.frustumTest = true;
    camera.frustumApex = Vector3d(0.0, 0.0, 0.0);
    camera.planeNormals.fill(Vector3d(0.0, 0.0, -1.0));
    patch->localOrigin = Vector3d(0.0, 0.0, 0.0);
    patch->positions[10] = Vector3d(0.0, 0.0, -5.0); // inside
    patch->positions[11] = Vector3d(0.0, 0.0, 5.0); // outside
    patch->positions[12] = Vector3d(0.0, 0.0, 0.5); // the sphere reaches in
    for (int k : {10, 11, 12})
        patch->vertexObjects[k] = &kind;
    body.drawCount = 0;
    drawPatchObjects(*patch, &camera);
    ASSERT_EQ(kind.drawn.size(), 2u);
    EXPECT_EQ(kind.drawn[0].position.z, -5.0);
    EXPECT_EQ(kind.drawn[1].position.z, 0.5);
    EXPECT_EQ(body.drawCount, 14);
}

TEST(PatchWalkRing, RingInstancesFloatAtTheirHeight)
{
    // Ring patches lie flat in the ring plane; an asteroid is lifted by the
    // relief height of its vertex.
    OffscreenGL gl{16, 16};
    ASSERT_TRUE(gl.valid()) << "no offscreen OpenGL";
    gl.makeCurrent();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    NyRing ring;
    RecordingKind kind;
    C3DCamera camera;
    NyQuadtree patch(0, 0, 0, 12, &ring);
    patch.vertexObjects = std::make_unique<NyStaticObject*[]>(81);
    patch.vertexObjectValues = std::make_unique<std::int32_t[]>(81);
    patch.cells[0] = Vector3i(5, 7, 0);
    patch.positions[12] = Vector3d(30.0, 0.0, -40.0);
    patch.heights[12] = 250.0;
    patch.vertexObjects[12] = &kind;
    drawPatchObjects(patch, &camera);
    ASSERT_EQ(kind.drawn.size(), 1u);
    EXPECT_EQ(kind.drawn[0].position, Vector3d(30.0, 250.0, -40.0));
    EXPECT_NEAR(kind.drawn[0].modelview[13], 250.0, 1e-3);
    EXPECT_EQ(kind.drawn[0].parent, &ring);
}

TEST_F(PatchWalk, PatchWithoutOccupancyDrawsNothing)
{
    patch->vertexObjects.reset();
    drawPatchObjects(*patch, &camera);
    EXPECT_TRUE(kind.drawn.empty());
}

} // namespace
