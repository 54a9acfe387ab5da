/*
 * Multiplies the camera's inverse rotation, taken in the frame it shares with the object, by the
 * object's placement relative to the camera.
 */
#include "scene/Modelview.h"

#include "scene/C3DCamera.h"

Matrix4d modelviewFor(const C3DBase& object, const C3DCamera& camera)
{
    const C3DBase* L = C3DBase::commonAncestor(&object, &camera);
    return Matrix4d::multiply(camera.inverseRotationIn(L), object.placementMatrix(&camera));
}
