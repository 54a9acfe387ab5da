#pragma once
// The camera: a steerable object that also carries the view frustum and the
// frame context. The engine refills the frustum fields once per frame, after the
// bodies have moved; bodies, terrain patches and surface objects ask isVisible
// before drawing and read their settings from the frame.
#include "scene/C3DObject.h"
#include "scene/FrameContext.h"

#include <array>

class C3DCamera : public C3DObject {
public:
    // The frame this camera is seen with: settings, clock, eye offset and the
    // engine's hooks. Refilled by the engine before each update and pass.
    FrameContext frame;

    // false: isVisible accepts everything.
    bool frustumTest = false;
    // The camera's world position when the planes were made.
    Vector3d frustumApex;
    // Unit viewing, up and right directions in world axes.
    Vector3d forward{0.0, 0.0, -1.0};
    Vector3d up{0.0, 1.0, 0.0};
    Vector3d right{1.0, 0.0, 0.0};
    // Inward unit normals of the frustum planes through the apex, in the order
    // front, left, right, top, bottom.
    std::array<Vector3d, 5> planeNormals{};
    // Vertical and horizontal field of view, degrees.
    double fovY = 45.0;
    double fovX = 45.0;

    // Whether a sphere of the object's boundingRadius around its world position
    // can be seen: false only if it lies entirely outside one of the planes.
    bool isVisible(const C3DBase* object) const;
    // The same test for a sphere given directly in world coordinates.
    bool isVisible(const Vector3d& worldCentre, double radius) const;
};

// The frame a camera is seen with; a default frame without a camera.
inline const FrameContext& frameOf(const C3DCamera* camera)
{
    static const FrameContext noCamera;
    return camera ? camera->frame : noCamera;
}
