// Frame conversions of the scene object tree, far-object compression and the
// modelview matrix built from them.
#include "scene/C3DCamera.h"
#include "scene/C3DObject.h"
#include "scene/Modelview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

// There is no default tolerance: callers pick one to suit the magnitude, such as 1e-3 for world
// positions near 1.5e11, where adjacent doubles are about 3e-5 apart, or 0.0 where the result must
// be exact.
void expectNear(const Vector3d& actual, const Vector3d& expected, double tol)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// Compares component by component, so q and −q count as different here even though they are the
// same rotation.
void expectNear(const CDoubleQuaternion& actual, const CDoubleQuaternion& expected, double tol = 1e-12)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
    EXPECT_NEAR(actual.w, expected.w, tol);
}

// Walks all 16 elements by flat index, so a failure names the index rather than the row and
// column.
void expectNear(const Matrix4d& actual, const Matrix4d& expected, double tol = 1e-12)
{
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(actual[k], expected[k], tol) << "index " << k;
}

// Normalises the axis first, so callers can pass rough axes such as {0.2, 1, 0.1}.
CDoubleQuaternion turn(Vector3d axis, double angle)
{
    return CDoubleQuaternion::fromAxisAngle(axis.normalized(), angle);
}

// A planet far out on its orbit, the player near its surface and the camera
// behind the player; a terrain marker on the same planet; and a second,
// unconnected tree.
struct Scene : testing::Test {
    C3DBase planet;
    C3DObject player;
    C3DCamera camera;
    C3DBase marker;
    C3DBase otherRoot;
    C3DBase otherChild;

    Scene()
    {
        planet.position = {1.5e11, -2.0e9, 3.0e10};
        planet.orientation = turn({0.2, 1, 0.1}, 0.9);
        planet.boundingRadius = 6.4e6;

        player.parent = &planet;
        // The player sits 120 m beyond the planet's 6.4e6 m bounding radius along the planet's
        // local x axis.
        player.position = {6.4e6 + 120.0, 35.0, -80.0};
        player.orientation = turn({1, 0.5, -0.3}, 2.1);

        camera.parent = &player;
        // In the player's frame the camera sits 20 m back along +z and 3 m up, so it looks down −z
        // towards the player.
        camera.position = {0.0, 3.0, 20.0};
        camera.orientation = turn({0, 1, 0}, 0.3);

        marker.parent = &planet;
        marker.position = {6.4e6, 1000.0, -2000.0};
        marker.orientation = turn({1, 0, 0}, -0.4);

        otherRoot.position = {5, 6, 7};
        otherChild.parent = &otherRoot;
        // otherRoot has no parent, so this pair forms a second tree that shares no ancestor with
        // the planet.
        otherChild.position = {1, 1, 1};
    }
};

} // namespace

// An object counts as its own ancestor. Any null argument gives null, and so do objects from
// different trees. Either argument may be the deeper one.
TEST_F(Scene, CommonAncestorOfVariousChains)
{
    struct Case {
        const char* what;
        const C3DBase* a;
        const C3DBase* b;
        const C3DBase* expected;
    };
    const Case cases[] = {
        {"same object", &camera, &camera, &camera},
        {"planet and its child", &planet, &player, &planet},
        {"child and its planet", &player, &planet, &planet},
        {"camera and its parent", &camera, &player, &player},
        {"camera and root", &camera, &planet, &planet},
        {"siblings' descendants", &camera, &marker, &planet},
        {"different trees", &camera, &otherChild, nullptr},
        {"two roots", &planet, &otherRoot, nullptr},
        {"null first", nullptr, &planet, nullptr},
        {"null second", &camera, nullptr, nullptr},
        {"both null", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(C3DBase::commonAncestor(c.a, c.b), c.expected);
    }
}

TEST_F(Scene, RootObjectIsItsOwnWorld)
{
    // A root's world position is its position, and orientationIn(nullptr) means world orientation.
    // Measured in its own frame, any object is at the origin with no turn.
    EXPECT_EQ(planet.worldPosition(), planet.position);
    EXPECT_EQ(planet.orientationIn(nullptr), planet.orientation);
    EXPECT_EQ(planet.orientationIn(&planet), CDoubleQuaternion());
    EXPECT_EQ(planet.positionIn(&planet), Vector3d());
}

TEST_F(Scene, CameraPlayerPlanetChain)
{
    // One step up the chain: rotate by the parent's orientation, then add the parent's position.
    const Vector3d inPlanet = player.orientation.rotate(camera.position) + player.position;
    expectNear(camera.positionIn(&planet), inPlanet, 1e-6);
    expectNear(camera.positionIn(&player), camera.position, 0.0);
    expectNear(camera.positionIn(&camera), Vector3d(), 0.0);
    // The tolerance is loose because the world position is near 1.5e11.
    expectNear(camera.worldPosition(), planet.orientation.rotate(inPlanet) + planet.position, 1e-3);

    // A point off the camera's origin goes through every frame on the way up.
    const Vector3d p(1, -2, 0.5);
    const Vector3d pInPlayer = camera.orientation.rotate(p) + camera.position;
    // toAncestor applies each frame in turn: the camera's own turn and offset, then the player's.
    expectNear(camera.toAncestor(p, &planet), player.orientation.rotate(pInPlayer) + player.position, 1e-6);

    expectNear(camera.orientationIn(&camera), CDoubleQuaternion());
    expectNear(camera.orientationIn(&player), camera.orientation);
    // Orientations compose parent on the left, so the child's turn is applied first.
    expectNear(camera.orientationIn(&planet), player.orientation * camera.orientation);
    expectNear(camera.orientationIn(nullptr), planet.orientation * player.orientation * camera.orientation);
    expectNear(camera.rotationIn(&planet), (player.orientation * camera.orientation).toMatrix());
}

TEST_F(Scene, ForeignFramesEndAtTheOwnRoot)
{
    // Objects of different trees are compared in their roots' frames.
    expectNear(camera.positionIn(&otherRoot), camera.worldPosition(), 0.0);
    expectNear(camera.orientationIn(&otherRoot), camera.orientationIn(nullptr));
    expectNear(camera.orientationIn(&marker), camera.orientationIn(nullptr));
}

TEST_F(Scene, RelativeMatrixToItselfIsIdentity)
{
    // Exact identity is expected with zero tolerance, so no rounding may creep in when an object
    // is compared with itself.
    expectNear(camera.relativeMatrix(&camera), Matrix4d::identity(), 0.0);
    expectNear(planet.relativeMatrix(&planet), Matrix4d::identity(), 0.0);
}

TEST_F(Scene, RelativeMatrixCentresOnTheOther)
{
    // The marker's local points land in the planet's axes, measured from the camera.
    const Matrix4d m = marker.relativeMatrix(&camera);
    const Vector3d p(3, -4, 5);
    expectNear(m.transformPoint(p), marker.toAncestor(p, &planet) - camera.positionIn(&planet), 1e-6);

    // Different trees: compared in their roots' frames.
    const Matrix4d foreign = otherChild.relativeMatrix(&camera);
    // With no common ancestor, the translation becomes the difference of world positions, hence
    // the 1e-3 tolerance at this scale.
    expectNear(foreign.translation(), otherChild.worldPosition() - camera.worldPosition(), 1e-3);
}

TEST_F(Scene, ModelviewPutsTheCameraAtTheEyeLookingDownMinusZ)
{
    for (const C3DBase* object : std::initializer_list<const C3DBase*>{&planet, &marker, &player}) {
        SCOPED_TRACE(object == &planet ? "planet" : object == &marker ? "marker" : "player");
        // L is the deepest shared frame, which is the planet for all three objects.
        const C3DBase* L = C3DBase::commonAncestor(object, &camera);
        // Express camera-frame points in the object's frame, then back to eye space.
        const Matrix4d toObject = object->rotationIn(L).transposedRotation();
        auto cameraPointInObject = [&](const Vector3d& local) {
            return toObject.transformVector(camera.toAncestor(local, L) - object->positionIn(L));
        };
        // The modelview must undo cameraPointInObject exactly: a point in the camera's frame that
        // has been carried into the object's frame comes back to its camera-local coordinates. So
        // the camera origin maps to the eye and (0, 0, −1) stays straight ahead.
        const Matrix4d mv = modelviewFor(*object, camera);
        expectNear(mv.transformPoint(cameraPointInObject({0, 0, 0})), {0, 0, 0}, 1e-6);
        expectNear(mv.transformPoint(cameraPointInObject({0, 0, -1})), {0, 0, -1}, 1e-6);
        expectNear(mv.transformPoint(cameraPointInObject({2, 3, -7})), {2, 3, -7}, 1e-6);
    }
}

TEST_F(Scene, ModelviewKeepsTheDirectionOfACompressedBody)
{
    // The planet is 6.4e6 m under the player, within the compression start, so
    // look at the planet from a camera parked far away instead.
    C3DCamera far;
    // The offset (3e10, 4e10, 0) gives a 3-4-5 triangle, so the planet is 5e10 m from this camera.
    far.position = planet.position + Vector3d(3.0e10, 4.0e10, 0.0);
    far.orientation = turn({0, 1, 0}, 0.5);
    const Matrix4d mv = modelviewFor(planet, far);
    const Vector3d eyeCentre = mv.transformPoint({0, 0, 0});
    // The conjugate rotates the world-space offset into the camera's axes, giving the direction
    // the planet should appear in.
    const Vector3d trueDirection = far.orientation.conjugate().rotate(planet.position - far.position).normalized();
    expectNear(eyeCentre.normalized(), trueDirection, 1e-12);
    // The centre is pulled in to exactly kFarDistance while keeping its direction to 1e-12.
    EXPECT_NEAR(eyeCentre.length(), C3DBase::kFarDistance, 1e-6);
}

TEST(Placement, FarObjectCompression)
{
    const double H = C3DBase::kCompressionStart;
    const double FAR = C3DBase::kFarDistance;
    const Vector3d dir = Vector3d(1, 2, -2) / 3.0;
    struct Case {
        const char* what;
        double distance;
        double radius;
        double expectedDistance; // length of the translation
        double expectedScale; // factor on the rotation elements
    };
    const double T1 = FAR; // radius 1: T = FAR
    const double mid = 1.0e7;
    // At distance H the exponent is 0, so this gives H·(2 − 1) = H. The compressed curve therefore
    // starts where the untouched region ends, with no jump.
    const double midCompressed = H * (2.0 - std::exp((H - mid) / T1));
    // Each expected scale is the compressed distance over the true distance. The rotation block
    // shrinks in step with the translation, so the apparent size is unchanged.
    const Case cases[] = {
        {"4 000 km: untouched", 4.0e6, 1.0, 4.0e6, 1.0},
        {"exactly at the start: untouched", H, 1.0, H, 1.0},
        {"between start and T", mid, 1.0, midCompressed, midCompressed / mid},
        {"beyond T, small body", 1.0e9, 1.0, FAR, FAR / T1},
        {"planet at 1 AU", 1.5e11, 6.4e6, FAR, 0.0025},
        {"large body inside its T", 1.0e9, 6.4e6, H * (2.0 - std::exp((H - 1.0e9) / 6.4e9)),
         H * (2.0 - std::exp((H - 1.0e9) / 6.4e9)) / 1.0e9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        C3DBase body;
        C3DBase observer;
        body.boundingRadius = c.radius;
        // The body is turned so that the off-diagonal rotation elements are nonzero and the
        // per-element scale check has something to compare.
        body.orientation = turn({0, 0, 1}, 0.25);
        body.position = dir * c.distance;
        const Matrix4d rel = body.relativeMatrix(&observer);
        const Matrix4d m = body.placementMatrix(&observer);
        // The tolerance is relative to the expected length, because lengths run from 4e6 to
        // kFarDistance.
        expectNear(m.translation(), dir * c.expectedDistance, c.expectedDistance * 1e-14);
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row)
                EXPECT_NEAR(m.at(row, col), rel.at(row, col) * c.expectedScale, 1e-15);
        // Flat indices 3 and 15 are row 3 of column 0 and the bottom-right corner, so the bottom
        // row must stay affine after scaling.
        EXPECT_EQ(m[3], 0.0);
        EXPECT_EQ(m[15], 1.0);
        // Whatever the distance, the result fits the far depth range.
        EXPECT_LE(m.translation().length(), FAR * (1.0 + 1e-15));
    }
}

TEST(Placement, CompressionKeepsDepthOrderBelowT)
{
    C3DBase observer;
    double previous = 0.0;
    // r grows by a factor of 1.5 from 4e6 up to just below 6.4e9, the T that the test above uses
    // for this radius. That gives 19 samples, each of which must land strictly farther out than
    // the one before.
    for (double r = 4.0e6; r < 6.4e9; r *= 1.5) {
        C3DBase body;
        body.boundingRadius = 6.4e6;
        body.position = {0.0, 0.0, -r};
        const double compressed = body.placementMatrix(&observer).translation().length();
        EXPECT_GT(compressed, previous) << "at " << r;
        previous = compressed;
    }
}

TEST(Placement, CompressionKeepsAngularSizeUpToT)
{
    // Scale over distance is the same before and after, so the body looks as big.
    C3DBase observer;
    C3DBase body;
    body.boundingRadius = 1.0e5; // T = 1e8
    body.position = {0.0, 5.0e7, 0.0};
    const Matrix4d m = body.placementMatrix(&observer);
    // The length of the transformed unit x vector is the scale the placement applies to the body.
    const double scale = m.transformVector({1, 0, 0}).length();
    // Scale over placed distance must equal 1 over the true distance of 5e7, which is what keeps
    // the angular size.
    EXPECT_NEAR(scale / m.translation().length(), 1.0 / 5.0e7, 1e-20);
}

// The gap is the centre distance minus both radii and goes negative on overlap. For example, a
// centre distance of 5 with radii 4 and 4 gives −3, and coincident centres with radii 1 and 1 give
// −2.
TEST(DistanceTo, GapBetweenBoundingSpheres)
{
    struct Case {
        Vector3d a, b;
        double ra, rb, expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {100, 0, 0}, 10, 5, 85},
        {{0, 0, 0}, {0, 3, 4}, 4, 4, -3}, // overlapping
        {{1, 1, 1}, {1, 1, 1}, 1, 1, -2},
    };
    for (const Case& c : cases) {
        C3DBase a;
        C3DBase parent;
        C3DBase b;
        a.position = c.a;
        a.boundingRadius = c.ra;
        // b sits in a translated frame: the distance must use world positions.
        parent.position = {50, -20, 7};
        b.parent = &parent;
        b.position = c.b - parent.position;
        b.boundingRadius = c.rb;
        EXPECT_NEAR(a.distanceTo(&b), c.expected, 1e-12);
        // The distance must come out the same from either side.
        EXPECT_NEAR(b.distanceTo(&a), c.expected, 1e-12);
    }
}
