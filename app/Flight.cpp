/*
 * Moves the player between world space and a body's frame without changing its world pose, and
 * lifts objects above a planet's ground. capturePlayer releases first, so that the conversion
 * always starts from world coordinates.
 */
#include "app/Flight.h"
#include "scene/C3DObject.h"

#include <algorithm>

void releasePlayer(C3DObject& player)
{
    // Both world values are read before the parent is cleared, since both depend on the parent.
    const Vector3d p = player.worldPosition();
    const CDoubleQuaternion q = player.orientationIn(nullptr);
    player.orientation = q;
    player.parent = nullptr;
    player.position = p;
}

void capturePlayer(C3DObject& player, C3DBase& body)
{
    if (player.parent)
        releasePlayer(player);
    // World axes into the body's axes: the body's rotation transposed.
    const Matrix4d toBody = body.inverseRotationIn(nullptr);
    const Vector3d local = toBody.transformPoint(player.worldPosition() - body.worldPosition());
    const CDoubleQuaternion qb = body.orientationIn(nullptr);
    // The conjugate divided by the squared norm is the inverse even for an unnormalized qb;
    // prefixing it makes the orientation relative to the body.
    player.orientation = CDoubleQuaternion::multiply(qb.conjugate() / qb.normSquared(), player.orientation);
    player.parent = &body;
    player.position = local;
    player.speed = 0.0;
}

double influenceDistance(const C3DBase& body)
{
    // Never less than 1,000,000; a bounding radius of 300,000 gives 1,500,000.
    return std::max(1000000.0, 5.0 * body.boundingRadius);
}

void pushOutOfGround(C3DBase& object, C3DBase& planet)
{
    const C3DBase* common = C3DBase::commonAncestor(&planet, &object);
    Vector3d v;
    if (object.parent) {
        const Vector3d d = object.positionIn(common) - planet.positionIn(common);
        // The offset is rotated into the parent's axes, where position is expressed.
        v = object.parent->inverseRotationIn(common).transformPoint(d);
    } else {
        v = object.worldPosition() - planet.worldPosition();
    }
    const double h = planet.distanceTo(&object);
    // The object is only moved when it is closer than its bounding radius, and then by the
    // shortfall along the outward direction.
    if (h < object.boundingRadius)
        object.position += v.normalized() * (object.boundingRadius - h);
}
