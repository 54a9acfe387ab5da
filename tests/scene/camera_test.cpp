// The camera's frustum test.
#include "scene/C3DCamera.h"

#include <gtest/gtest.h>

namespace {

// A 90° frustum looking down world −z from an apex away from the origin, with
// hand-made inward normals: front, left, right, top, bottom.
void aimCamera(C3DCamera& camera)
{
    camera.frustumTest = true;
    camera.frustumApex = {100, -50, 20};
    camera.planeNormals = {Vector3d(0, 0, -1), Vector3d(1, 0, -1).normalized(), Vector3d(-1, 0, -1).normalized(),
                           Vector3d(0, -1, -1).normalized(), Vector3d(0, 1, -1).normalized()};
}

} // namespace

TEST(IsVisible, EachPlaneCulls)
{
    struct Case {
        const char* what;
        Vector3d offset; // from the apex
        double radius;
        bool visible;
    };
    const Case cases[] = {
        {"straight ahead", {0, 0, -100}, 1, true},
        {"behind, outside the front plane only", {0, 0, 3}, 2.5, false},
        {"behind but reaching past the apex", {0, 0, 2}, 2.5, true},
        {"beyond the left plane", {-20, 0, -5}, 1, false},
        {"beyond the right plane", {20, 0, -5}, 1, false},
        {"above the top plane", {0, 20, -5}, 1, false},
        {"below the bottom plane", {0, -20, -5}, 1, false},
        {"outside left but large enough to reach in", {-20, 0, -5}, 11, true},
        // Exactly touching a plane still counts as visible.
        {"touching the front plane", {0, 0, 1}, 1, true},
    };
    C3DCamera camera;
    aimCamera(camera);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The object hangs under a parent, so its world position is what counts.
        C3DBase parent;
        parent.position = {7, 8, 9};
        C3DBase object;
        object.parent = &parent;
        object.position = camera.frustumApex + c.offset - parent.position;
        object.boundingRadius = c.radius;
        EXPECT_EQ(camera.isVisible(&object), c.visible);
        EXPECT_EQ(camera.isVisible(camera.frustumApex + c.offset, c.radius), c.visible);

        // With the test switched off everything is visible.
        camera.frustumTest = false;
        EXPECT_TRUE(camera.isVisible(&object));
        EXPECT_TRUE(camera.isVisible(camera.frustumApex + c.offset, c.radius));
        camera.frustumTest = true;
    }
}
