#pragma once
// The jet's attitude against the ground below it: where the horizon is, how
// far the wings are banked, which way the nose points. All vectors here are in
// one frame (the world's), so callers convert once at the edges.
#include "scene/CDoubleQuaternion.h"
#include "scene/Vector3d.h"
#include "support/MathConstants.h"

class C3DBase;

// The rotation whose own -z looks along `forward` and whose own +y lies in the
// plane of `forward` and `up`, on the side of `up`. When the two are parallel
// any perpendicular up is taken.
CDoubleQuaternion lookRotation(const Vector3d& forward, const Vector3d& up);

struct Attitude {
    double pitch; // nose above the horizon, degrees (-90 … 90)
    double roll; // right wing down is positive, degrees (-180 … 180)
    double heading; // compass direction of the nose from north towards east, degrees (0 … 360)
};

// `orientation` rotates the object's axes into the frame of `up` (local
// vertical, away from the body's centre) and `north` (the body's spin axis).
Attitude attitudeOf(const CDoubleQuaternion& orientation, const Vector3d& up, const Vector3d& north);

// Wings level and the nose on the horizon, keeping the heading. Looking
// straight up or down, the heading is taken from where the top of the view
// points (or the bottom, nose up), so the turn is the short one.
CDoubleQuaternion levelled(const CDoubleQuaternion& orientation, const Vector3d& up);

// Arriving at `destination` from `from` over a body centred at `centre` with
// spin axis `north`: a level horizon, the nose towards the destination (or, if
// it lies straight below or above, towards north) and `pitchDown` radians below
// the horizon, so the ground is in view.
inline constexpr double arrivalPitchDown = 15.0 * math::pi / 180.0;
CDoubleQuaternion arrivalRotation(const Vector3d& from, const Vector3d& destination, const Vector3d& centre,
                                  const Vector3d& north, double pitchDown);

// The body whose ground a warp target stands on: the target itself, or for a
// marker object (not a body of its own) its parent body.
C3DBase* groundBodyOf(C3DBase& target);

// Turns `object` so its world orientation becomes `world`, whatever its parent.
void setWorldOrientation(C3DBase& object, const CDoubleQuaternion& world);
