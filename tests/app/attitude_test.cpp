/*
 * Checks the attitude helpers against orientations built from known angles. flown() composes a
 * heading, pitch and bank into a quaternion, attitudeOf reads them back relative to a local up and
 * north, and each test compares the read angles with the ones put in. levelled, lookRotation,
 * arrivalRotation and setWorldOrientation are checked the same way, either through attitudeOf or
 * through the axes of the quaternion they return. All compared angles are in degrees.
 */
#include "app/Attitude.h"
#include "scene/C3DBase.h"

#include <gtest/gtest.h>
#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;
// Converts degrees to radians for std::cos, std::sin and fromAxisAngle.
constexpr double deg = pi / 180.0;

// Standing at the body's equator on +x: up +x, north +y, east -z (north x up).
const Vector3d up(1, 0, 0);
const Vector3d north(0, 1, 0);
const Vector3d east = north.cross(up);

// An orientation from heading, pitch and bank, built the way a pilot turns.
CDoubleQuaternion flown(double heading, double pitch, double roll)
{
    // Heading turns from north toward east, so 90 gives ahead equal to east and 180 gives minus
    // north.
    const Vector3d ahead = north * std::cos(heading * deg) + east * std::sin(heading * deg);
    // Pitch then tilts that level direction toward up: 0 keeps it on the horizon, and -60 points
    // it 60 degrees below.
    const Vector3d forward = ahead * std::cos(pitch * deg) + up * std::sin(pitch * deg);
    // The unbanked orientation. The roll is multiplied on the right, so it turns about the body's
    // own axis rather than about a world axis.
    const CDoubleQuaternion level = lookRotation(forward, up);
    // Bank about the own viewing axis: a turn about +z lifts the right wing,
    // and right wing down is positive.
    return level * CDoubleQuaternion::fromAxisAngle(Vector3d(0, 0, 1), -roll * deg);
}

TEST(Attitude, ReadsPitchRollAndHeading)
{
    struct Case {
        double heading, pitch, roll;
    } cases[] = {
        {0, 0, 0}, {90, 0, 0}, {200, 0, 0}, {45, 20, 0}, {45, -60, 0}, {10, 0, 30}, {10, 0, -75}, {300, 15, 120},
    };
    for (const auto& c : cases) {
        // Expected headings include 200 and 300, so attitudeOf must report headings in 0 ... 360
        // rather than -180 ... 180. The case with roll 120 and pitch 15 shows that pitch stays
        // within -90 ... 90 while roll covers the rest.
        const Attitude a = attitudeOf(flown(c.heading, c.pitch, c.roll), up, north);
        EXPECT_NEAR(a.pitch, c.pitch, 1e-6) << c.heading << " " << c.pitch << " " << c.roll;
        EXPECT_NEAR(a.roll, c.roll, 1e-6) << c.heading << " " << c.pitch << " " << c.roll;
        EXPECT_NEAR(a.heading, c.heading, 1e-6) << c.heading << " " << c.pitch << " " << c.roll;
    }
}

TEST(Attitude, LookRotationLooksAlongAndKeepsUpUp)
{
    // Neither argument has unit length, so lookRotation must normalise both. backward() comes out
    // as the normalised view direction.
    const CDoubleQuaternion q = lookRotation(Vector3d(0, 0, 5), Vector3d(0, 2, 0));
    EXPECT_NEAR((q.backward() - Vector3d(0, 0, 1)).length(), 0.0, 1e-12);
    EXPECT_NEAR((q.axisY() - Vector3d(0, 1, 0)).length(), 0.0, 1e-12);
    // Up parallel to the view: still a proper rotation.
    const CDoubleQuaternion down = lookRotation(Vector3d(0, -1, 0), Vector3d(0, 1, 0));
    EXPECT_NEAR(down.normSquared(), 1.0, 1e-12);
    EXPECT_NEAR((down.backward() - Vector3d(0, -1, 0)).length(), 0.0, 1e-12);
}

TEST(Attitude, LevellingKeepsTheHeadingAndClearsPitchAndBank)
{
    struct Case {
        double heading, pitch, roll;
    } cases[] = {
        {0, 0, 0},
        {135, 30, 45},
        {250, -80, -170},
        {10, 0, 90},
    };
    for (const auto& c : cases) {
        // The cases include pitch -80 with bank -170, and a 90 degree bank, where the nose is far
        // from the horizon.
        const Attitude a = attitudeOf(levelled(flown(c.heading, c.pitch, c.roll), up), up, north);
        EXPECT_NEAR(a.pitch, 0.0, 1e-6) << c.heading;
        EXPECT_NEAR(a.roll, 0.0, 1e-6) << c.heading;
        EXPECT_NEAR(a.heading, c.heading, 1e-6) << c.heading;
    }
    // Straight down (the demo's old start), the top of the view becomes the nose.
    const Vector3d topOfView = north * std::cos(60 * deg) + east * std::sin(60 * deg);
    const Attitude down = attitudeOf(levelled(lookRotation(-up, topOfView), up), up, north);
    EXPECT_NEAR(down.pitch, 0.0, 1e-6);
    EXPECT_NEAR(down.roll, 0.0, 1e-6);
    EXPECT_NEAR(down.heading, 60.0, 1e-6);
}

TEST(Attitude, ArrivalFacesTheDestinationWithALevelHorizon)
{
    // The centre lies far from the origin, so the test passes only if arrivalRotation works with
    // positions relative to the centre.
    const Vector3d centre(1e11, 0, 0);
    const Vector3d from = centre + up * 6.4e6;
    struct Case {
        const char* what;
        Vector3d destination;
        double heading;
    } cases[] = {
        {"destination to the east", from + east * 100.0 - up * 500.0, 90.0},
        {"destination to the south-west", from - (north + east) * 10.0, 225.0},
        {"the body's centre: face north", centre, 0.0},
        {"straight below: face north", from - up * 20.0, 0.0},
    };
    for (const auto& c : cases) {
        // The expected pitch of -15 in every case is what arrivalPitchDown gives here. The heading
        // comes only from the destination's horizontal offset, so the east case, 500 m below,
        // still reads 90. When that offset is zero, as for the centre and for straight below, the
        // given north sets the heading.
        const Attitude a = attitudeOf(arrivalRotation(from, c.destination, centre, north, arrivalPitchDown), up, north);
        EXPECT_NEAR(a.roll, 0.0, 1e-6) << c.what;
        EXPECT_NEAR(a.pitch, -15.0, 1e-6) << c.what;
        EXPECT_NEAR(a.heading, c.heading, 1e-6) << c.what;
    }
}

TEST(Attitude, WorldOrientationUnderATurnedParent)
{
    C3DBase parent;
    parent.orientation = CDoubleQuaternion::fromAxisAngle(Vector3d(0, 1, 0).normalized(), 1.1);
    C3DBase child;
    child.parent = &parent;
    const CDoubleQuaternion wanted = lookRotation(Vector3d(1, 2, 3), Vector3d(0, 0, 1));
    // setWorldOrientation has to undo the parent's 1.1 radian turn, so that the child's
    // orientation read with orientationIn(nullptr) matches wanted.
    setWorldOrientation(child, wanted);
    const CDoubleQuaternion got = child.orientationIn(nullptr);
    // Comparing two axes instead of quaternion components also accepts q and -q, which stand for
    // the same rotation.
    EXPECT_NEAR((got.backward() - wanted.backward()).length(), 0.0, 1e-12);
    EXPECT_NEAR((got.axisY() - wanted.axisY()).length(), 0.0, 1e-12);
}

} // namespace
