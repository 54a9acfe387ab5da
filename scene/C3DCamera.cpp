/*
 * Culls bounding spheres against the frustum planes, or accepts everything while frustumTest is
 * off.
 */
#include "scene/C3DCamera.h"

bool C3DCamera::isVisible(const C3DBase* object) const
{
    if (!frustumTest)
        return true;
    return isVisible(object->worldPosition(), object->boundingRadius);
}

bool C3DCamera::isVisible(const Vector3d& worldCentre, double radius) const
{
    if (!frustumTest)
        return true;
    const Vector3d v = worldCentre - frustumApex;
    for (const Vector3d& n : planeNormals) {
        // Out only if the centre lies more than radius behind an inward plane.
        if (v.dot(n) < -radius)
            return false;
    }
    return true;
}
