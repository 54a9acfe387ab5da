/*
 * Converts between orientation quaternions and pilot-style attitude, meaning pitch, bank and
 * heading measured against a local up and north. It also builds orientations: a look rotation from
 * a forward and an up, a levelled copy of an orientation, and an arrival view towards a
 * destination. levelled and arrivalRotation first find a horizontal direction ahead, falling back
 * step by step when it vanishes, and then hand it to lookRotation. groundBodyOf and
 * setWorldOrientation apply results to objects that may hang below a parent.
 */
#include "app/Attitude.h"

#include "bodies/LODObject.h"
#include "scene/C3DBase.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double degrees = 180.0 / std::numbers::pi;

// Any unit vector perpendicular to v.
Vector3d perpendicular(const Vector3d& v)
{
    // Crossing with the x axis, unless v lies mostly along it, keeps the cross product well away
    // from zero; for v = (1, 0, 0) the y axis is taken instead.
    const Vector3d other = std::abs(v.x) < 0.9 ? Vector3d(1, 0, 0) : Vector3d(0, 1, 0);
    return v.cross(other).normalized();
}

// The part of v across `up` (unit), in the horizontal plane.
Vector3d horizontal(const Vector3d& v, const Vector3d& up)
{
    // The result is not normalized and is zero when v is parallel to up; callers test its length
    // for that case.
    return v - up * v.dot(up);
}

} // namespace

CDoubleQuaternion lookRotation(const Vector3d& forward, const Vector3d& up)
{
    // The rotation's own +z points opposite to where it looks, so z is the negated forward.
    const Vector3d z = (-forward).normalized();
    Vector3d x = up.cross(z);
    // When up is parallel to forward the cross product vanishes; any perpendicular then serves as
    // the right axis.
    if (x.length() < 1e-12)
        x = perpendicular(z);
    x.normalize();
    // z and x are unit and perpendicular, so y needs no normalizing.
    const Vector3d y = z.cross(x);
    // The matrix with columns x, y, z as a quaternion.
    const double trace = x.x + y.y + z.z;
    CDoubleQuaternion q;
    // The branch takes the largest of the trace and the diagonal terms so that s stays far from
    // zero; the identity axes give trace 3, s = 4 and q = {0, 0, 0, 1}.
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        q = {(y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s, 0.25 * s};
    } else if (x.x > y.y && x.x > z.z) {
        const double s = std::sqrt(1.0 + x.x - y.y - z.z) * 2.0;
        q = {0.25 * s, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
    } else if (y.y > z.z) {
        const double s = std::sqrt(1.0 + y.y - x.x - z.z) * 2.0;
        q = {(y.x + x.y) / s, 0.25 * s, (z.y + y.z) / s, (z.x - x.z) / s};
    } else {
        const double s = std::sqrt(1.0 + z.z - x.x - y.y) * 2.0;
        q = {(z.x + x.z) / s, (z.y + y.z) / s, 0.25 * s, (x.y - y.x) / s};
    }
    // Renormalizing removes rounding drift from the division by s.
    q.normalize();
    return q;
}

Attitude attitudeOf(const CDoubleQuaternion& orientation, const Vector3d& upIn, const Vector3d& northIn)
{
    const Vector3d up = upIn.normalized();
    const Vector3d forward = orientation.backward().normalized();
    const Vector3d right = orientation.axisX().normalized();
    // The clamp keeps asin defined when rounding pushes the dot product just past ±1; a nose 30
    // degrees up gives 0.5 and so 30.
    const double pitch = std::asin(std::clamp(forward.dot(up), -1.0, 1.0)) * degrees;

    // Bank: how far the right wing dips below the horizontal, measured about the nose.
    const Vector3d levelRight = forward.cross(up);
    double roll = 0.0;
    // With the nose vertical there is no level wing to measure against, so the bank stays 0.
    if (levelRight.length() > 1e-9) {
        const Vector3d r0 = levelRight.normalized();
        const Vector3d u0 = r0.cross(forward);
        // r0 is the level right wing and u0 the level roof; a right wing turned onto -u0 gives
        // atan2(1, 0) = 90, and a wing on r0 gives 0.
        roll = std::atan2(-right.dot(u0), right.dot(r0)) * degrees;
    }

    // Heading from the nose, or from the top of the view when looking straight down.
    Vector3d ahead = horizontal(forward, up);
    // Nose vertical: the view's y axis stands in, signed so that looking down uses the top of the
    // view and looking up the bottom.
    if (ahead.length() < 1e-6)
        ahead = horizontal(orientation.axisY() * (pitch < 0.0 ? 1.0 : -1.0), up);
    Vector3d north = horizontal(northIn, up);
    // North has no horizontal part at a pole; an arbitrary perpendicular is then the reference.
    if (north.length() < 1e-9)
        north = perpendicular(up); // at a pole every way is south
    north.normalize();
    // With north (0, 1, 0) and up (0, 0, 1), east is (1, 0, 0), so a nose due east gives atan2(1,
    // 0) = 90.
    const Vector3d east = north.cross(up);
    double heading = std::atan2(ahead.dot(east), ahead.dot(north)) * degrees;
    // atan2 returns -180 to 180; -90 becomes 270.
    if (heading < 0.0)
        heading += 360.0;
    return {pitch, roll, heading};
}

CDoubleQuaternion levelled(const CDoubleQuaternion& orientation, const Vector3d& upIn)
{
    const Vector3d up = upIn.normalized();
    const Vector3d forward = orientation.backward();
    Vector3d ahead = horizontal(forward, up);
    if (ahead.length() < 1e-6) {
        // Straight down: the top of the view becomes the nose; straight up: the bottom.
        const double sign = forward.dot(up) < 0.0 ? 1.0 : -1.0;
        ahead = horizontal(orientation.axisY() * sign, up);
    }
    // Last resort when the fallback direction has no horizontal part either.
    if (ahead.length() < 1e-12)
        ahead = perpendicular(up);
    return lookRotation(ahead.normalized(), up);
}

CDoubleQuaternion arrivalRotation(const Vector3d& from, const Vector3d& destination, const Vector3d& centre,
                                  const Vector3d& north, double pitchDown)
{
    // Up is the radial direction from the body's centre; exactly at the centre, north stands in.
    Vector3d up = from - centre;
    if (up.length() < 1e-9)
        up = north;
    up.normalize();
    Vector3d ahead = horizontal(destination - from, up);
    // The threshold grows with range, so at 1,000,000 a horizontal offset under 1 counts as
    // straight below or above.
    if (ahead.length() < 1e-6 * std::max(1.0, (destination - from).length()))
        ahead = horizontal(north, up);
    if (ahead.length() < 1e-12)
        ahead = perpendicular(up);
    ahead.normalize();
    // With arrivalPitchDown (15 degrees), forward is about 0.966 along ahead minus 0.259 along up.
    const Vector3d forward = ahead * std::cos(pitchDown) - up * std::sin(pitchDown);
    return lookRotation(forward, up);
}

C3DBase* groundBodyOf(C3DBase& target)
{
    // Anything that is not an LODObject and has a parent yields the parent; a parentless target
    // yields itself.
    if (!dynamic_cast<LODObject*>(&target) && target.parent)
        return target.parent;
    return &target;
}

void setWorldOrientation(C3DBase& object, const CDoubleQuaternion& world)
{
    if (!object.parent) {
        object.orientation = world;
        return;
    }
    // The parent's inverse world rotation times the world rotation gives the local one, so that
    // the parent's rotation times local equals world.
    CDoubleQuaternion local = object.parent->orientationIn(nullptr).inverse() * world;
    local.normalize();
    object.orientation = local;
}
