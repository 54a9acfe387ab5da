// The solar system: orbits and spins from the simulated time, moons on their
// parents, the nearest body, building from XML, and the drawing passes.
#include "app/Globals.h"
#include "app/NyGameEngine.h"
#include "bodies/BodyTestWorld.h"
#include "bodies/PlanetXml.h"
#include "bodies/StubBody.h"
#include "common/MessageCapture.h"
#include "scene/C3DCamera.h"
#include "system/NySolarSystem.h"
#include "system/NyStar.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// π to double precision, for the expected orbit and spin angles.
constexpr double kPi = 3.141592653589793;

// Compares each component with one tolerance and tags failures with what, so a failing table row
// can be identified.
void expectNear(const Vector3d& got, const Vector3d& want, double tolerance, const std::string& what)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// A body that reports what the system asks of it.
struct Log {
    // Body names in draw order, with " near" appended for a draw made during the near pass.
    std::vector<std::string> draws;
    int updates = 0;
    // The engine's farProjection during the last near-pass draw; -1 means no such draw was made or
    // no engine existed.
    int farProjectionDuringNearPass = -1;
};

// Wraps a body type so the system's draw, update and distance calls are logged, with the distance
// and primitive count chosen by the test.
template <typename Base> struct Recording : Base {
    Log* log = nullptr;
    double surfaceDistance = 0.0;
    std::int32_t primitives = 0;

    void draw(C3DCamera*) override
    {
        log->draws.push_back(this->name + (this->nearPass ? " near" : ""));
        if (this->nearPass && engine)
            log->farProjectionDuringNearPass = engine->farProjection;
        // Each draw reports its primitives, so the system's total can be checked as a sum such as
        // 1 + 10 + 100 + 100.
        this->drawCount = primitives;
    }
    void update(C3DCamera*) override { ++log->updates; }
    // The system measures every body through this, so the test fixes the distance instead of the
    // geometry.
    double distanceTo(C3DBase*) override { return surfaceDistance; }
};

using RecordingBody = Recording<StubBody>;
using RecordingPlanet = Recording<NyPlanet>;

// A system that owns stub bodies made by the test.
struct SystemFixture : ::testing::Test {
    // add allocates each body with new and hands it to system.children; the fixture never deletes
    // it itself.
    NySolarSystem system;
    Log log;

    // Defaults to a stub body; RecordingPlanet is passed where planet fields such as radius, water
    // or clouds matter.
    template <typename T = RecordingBody>
    T* add(const std::string& name, double distance = 0.0, std::int32_t primitives = 0)
    {
        auto* body = new T;
        body->name = name;
        body->log = &log;
        body->surfaceDistance = distance;
        body->primitives = primitives;
        system.children.push_back(body);
        return body;
    }
};

} // namespace

TEST_F(SystemFixture, OrbitsRunInTheXZPlaneFromPlusZ)
{
    RecordingBody* b = add("b");
    b->orbitRadius = 1000.0;
    b->dayDuration = 24.0;
    // Expected position is R·(sin θ, 0, cos θ) with θ = 2π·time/year: year 100 at time 25 gives θ
    // = π/2, so (1000, 0, 0); 2451557.5 / 100 leaves the fraction 0.575 used in the last row.
    struct Case {
        double year, time;
        Vector3d position;
        const char* what;
    } cases[] = {
        {0.0, 123.4, {0, 0, 0}, "no year: at the centre"},
        {100.0, 0.0, {0, 0, 1000}, "start on +Z"},
        {100.0, 25.0, {1000, 0, 0}, "a quarter year"},
        {-100.0, 25.0, {-1000, 0, 0}, "a negative year runs the other way"},
        {100.0, -25.0, {-1000, 0, 0}, "−¼ year is ¾ year"},
        {100.0, 250.0, {0, 0, -1000}, "two and a half years"},
        {100.0,
         2451545.0 + 12.5,
         {std::sin(2 * kPi * 0.575) * 1000, 0, std::cos(2 * kPi * 0.575) * 1000},
         "a real Julian date"},
    };
    // The same body is reused and only its year changes between rows.
    for (const Case& c : cases) {
        b->yearDuration = c.year;
        system.placeBodies(c.time);
        expectNear(b->position, c.position, 1e-6, c.what);
    }
}

TEST_F(SystemFixture, SpinFollowsTheDayAndTheTilt)
{
    RecordingBody* b = add("b");
    b->yearDuration = 0.0;
    struct Case {
        double day, time;
        Vector3d axisZ;
        // Rows fit a turn of time × 24 / day: time 0.25 with day 24 is a quarter turn taking Z to
        // +X, 3.5 leaves half a turn taking Z to −Z, and a negative day sends Z to −X.
        const char* what;
    } cases[] = {
        {24.0, 0.0, {0, 0, 1}, "no turn at 0"},
        {24.0, 0.25, {1, 0, 0}, "a quarter turn in 6 hours"},
        {24.0, 1.0, {0, 0, 1}, "one turn per 24 hours"},
        {24.0, 3.5, {0, 0, -1}, "three and a half turns"},
        {24.0, -0.25, {1, 0, 0}, "negative time turns like positive time"},
        {-24.0, 0.25, {-1, 0, 0}, "a negative day turns the other way"},
        {0.0, 0.25, {0, 0, 1}, "no day, no year: no turn"},
    };
    for (const Case& c : cases) {
        b->dayDuration = c.day;
        system.placeBodies(c.time);
        expectNear(b->orientation.axisZ(), c.axisZ, 1e-9, c.what);
        // Without tilt the Y axis stays world up in every row.
        expectNear(b->orientation.axisY(), {0, 1, 0}, 1e-9, c.what);
    }

    // A tilted axis stays tilted while the body turns about it.
    b->axisAngle = 0.3;
    b->dayDuration = 10.0;
    // With a 0.3 rad tilt the Y axis is (0, cos 0.3, sin 0.3) at every time tried.
    for (double t : {0.0, 0.1, 0.33}) {
        system.placeBodies(t);
        expectNear(b->orientation.axisY(), {0, std::cos(0.3), std::sin(0.3)}, 1e-12, "tilted axis");
    }
}

TEST_F(SystemFixture, WithoutADayTheBodyKeepsOneFaceToItsCentre)
{
    RecordingBody* b = add("b");
    b->orbitRadius = 500.0;
    b->yearDuration = 30.0;
    b->dayDuration = 0.0;
    for (double t : {0.0, 3.0, 11.0, 29.0, -7.0}) {
        system.placeBodies(t);
        // The centre is the origin here, so the direction to it is the negated position.
        const Vector3d toCentre = (-b->position).normalized();
        // The direction to the centre in the body's own axes.
        const Vector3d local = b->orientation.conjugate().rotate(toCentre);
        expectNear(local, {0, 0, -1}, 1e-9, "time " + std::to_string(t));
    }
}

TEST_F(SystemFixture, MoonsHangOnTheirParentsInListOrder)
{
    RecordingBody* moonOfMoon = add("moonOfMoon");
    RecordingBody* moon = add("moon");
    RecordingBody* planet = add("planet");
    RecordingBody* stray = add("stray");
    for (RecordingBody* b : {moonOfMoon, moon, planet, stray}) {
        b->yearDuration = 100.0;
        b->dayDuration = 24.0;
    }
    planet->orbitRadius = 1e6;
    moon->orbitRadius = 1e3;
    moon->centerName = "planet";
    moonOfMoon->orbitRadius = 10.0;
    moonOfMoon->centerName = "moon";
    stray->orbitRadius = 7.0;
    stray->centerName = "nobody";

    // The expected values fit own-orbit placement of every body followed by adding each parent's
    // position in list order: moonOfMoon adds moon's position while it is still just its own 1e3,
    // while moon then adds the planet's 1e6.
    system.placeBodies(0.0);
    expectNear(planet->position, {0, 0, 1e6}, 1e-9, "planet");
    expectNear(moon->position, {0, 0, 1e6 + 1e3}, 1e-9, "moon on its planet");
    // Placed before its parent was moved: only the parent's own orbit counts.
    expectNear(moonOfMoon->position, {0, 0, 1e3 + 10.0}, 1e-9, "moon of a moon listed first");
    expectNear(stray->position, {0, 0, 7.0}, 1e-9, "an unknown centre is the origin");

    // A moon without a year stays exactly on its parent.
    moon->yearDuration = 0.0;
    system.placeBodies(25.0);
    // Zero tolerance: the position must equal the parent's exactly.
    expectNear(moon->position, planet->position, 0.0, "no year: on the parent");
}

// nearestBody takes the smallest distanceTo, keeps the first body on ties, and stores each
// distance in lastDistance.
TEST_F(SystemFixture, NearestBodyPrefersTheEarlierOfEqualDistances)
{
    RecordingBody* a = add("a", 50.0);
    RecordingBody* b = add("b", 20.0);
    RecordingBody* c = add("c", 20.0);
    C3DCamera camera;
    EXPECT_EQ(system.nearestBody(&camera), b);
    EXPECT_EQ(a->lastDistance, 50.0);
    EXPECT_EQ(c->lastDistance, 20.0);

    c->surfaceDistance = -5.0; // inside the body's bounding sphere
    // A negative distance still compares as smaller than b's 20.
    EXPECT_EQ(system.nearestBody(&camera), c);

    for (RecordingBody* x : {a, b, c})
        x->surfaceDistance = 1e80;
    // With every distance at 1e80 no body counts as nearest, while 9.9e79 is accepted.
    EXPECT_EQ(system.nearestBody(&camera), nullptr);
    b->surfaceDistance = 9.9e79;
    EXPECT_EQ(system.nearestBody(&camera), b);
}

TEST_F(SystemFixture, LookupsAndOrderings)
{
    RecordingBody* earth = add("Earth");
    add("earth");
    add("Earth");
    // findBody returns the first exact, case-sensitive match among duplicate names.
    EXPECT_EQ(system.findBody("Earth"), earth);
    EXPECT_EQ(system.findBody("EARTH"), nullptr);
    EXPECT_EQ(system.findBody("Eart"), nullptr);

    C3DBase upper, lower, longer;
    upper.name = "Zeta";
    lower.name = "alpha";
    longer.name = "Zetas";
    EXPECT_TRUE(NySolarSystem::lessByName(&upper, &lower)) << "plain byte order";
    // A prefix orders before the longer name it starts.
    EXPECT_TRUE(NySolarSystem::lessByName(&upper, &longer));
    EXPECT_FALSE(NySolarSystem::lessByName(&upper, &upper));
    upper.lastDistance = 3.0;
    lower.lastDistance = 2.0;
    EXPECT_TRUE(NySolarSystem::lessByDistance(&lower, &upper));
    EXPECT_FALSE(NySolarSystem::lessByDistance(&upper, &lower));

    C3DBase traveller;
    traveller.boundingRadius = 20.0;
    system.boundingRadius = 1e12;
    // The traveller goes on +X just outside the system's bounding radius, 1e12 + 20, and its
    // parent becomes the system.
    NySolarSystem::placeBeside(&traveller, &system);
    EXPECT_EQ(traveller.position, Vector3d(1e12 + 20.0, 0.0, 0.0));
    EXPECT_EQ(traveller.parent, &system);
}

// update places bodies for camera.frame.julianDate (25 of a 100 year puts the body on +X),
// refreshes the frustum once per call, and calls each body's update only when bodyUpdates is true.
TEST_F(SystemFixture, UpdateUsesTheFramesClockAndBodyUpdateSwitch)
{
    RecordingBody* b = add("b");
    b->orbitRadius = 1000.0;
    b->yearDuration = 100.0;
    C3DCamera camera;
    int frustumRefreshes = 0;
    camera.frame.julianDate = 25.0;
    camera.frame.bodyUpdates = false;
    camera.frame.refreshFrustum = [&] { ++frustumRefreshes; };
    system.update(&camera);
    expectNear(b->position, {1000, 0, 0}, 1e-9, "placed for the frame's date");
    EXPECT_EQ(log.updates, 0);
    EXPECT_EQ(frustumRefreshes, 1);
    camera.frame.bodyUpdates = true;
    system.update(&camera);
    EXPECT_EQ(log.updates, 1);
    EXPECT_EQ(frustumRefreshes, 2);
}

TEST_F(SystemFixture, UpdateWithTheEnginesFrameContext)
{
    // The engine's context carries its clock and switches to the system.
    RecordingBody* b = add("b");
    b->orbitRadius = 1000.0;
    b->yearDuration = 100.0;
    NyGameEngine window;
    window.camera = std::make_unique<C3DCamera>();
    window.julianDate = 25.0;
    window.bodyUpdates = false;
    // Called after the date and switch are set, so the context reaching the camera carries 25 and
    // false.
    window.refreshFrameContext();
    system.update(window.camera.get());
    expectNear(b->position, {1000, 0, 0}, 1e-9, "placed for the engine's date");
    EXPECT_EQ(log.updates, 0);
}

// Only PLANET and STAR elements appear among the children, in document order: the comment, FOO and
// RING leave no entry; STAR becomes an NyStar, PLANET does not.
TEST(SolarSystemBuild, BuildsBodiesInDocumentOrder)
{
    XmlElement e(R"(<SOLARSYSTEM NAME="Sol">
        <PLANET NAME="Giant" RADIUS="7e9" HEIGHT="0" ORBIT="1e11"/>
        <!-- a comment -->
        <FOO NAME="ignored"/>
        <RING NAME="Rings" CENTER="Giant" RMIN="1" RMAX="2"/>
        <STAR NAME="Sun" TYPE="SUN" RADIUS="7e8" HEIGHT="0" ORBIT="0" YEAR_DURATION="0"/>
        <PLANET NAME="Moon" RADIUS="1e6" ORBIT="1e12" CENTER="Giant"/>
      </SOLARSYSTEM>)");
    MessageCapture cap;
    NySolarSystem system;
    system.buildFromConfig(e.element);
    EXPECT_TRUE(cap.contains("Initializing solar system"));
    EXPECT_EQ(system.name, "Sol");
    std::vector<std::string> names;
    for (C3DBase* body : system.children)
        names.push_back(body->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Giant", "Sun", "Moon"}));
    EXPECT_NE(dynamic_cast<NyStar*>(system.children[1]), nullptr);
    EXPECT_EQ(dynamic_cast<NyStar*>(system.children[0]), nullptr);
    // The first body is left without a parent after building.
    EXPECT_EQ(system.children[0]->parent, nullptr);
    // 1.1 × the largest orbit + bounding radius, the moon's orbit taken as it is.
    EXPECT_DOUBLE_EQ(system.boundingRadius, 1.1 * (1e12 + 1e6 + 2 * 1000.0));
}

TEST(SolarSystemBuild, BoundingRadiusAndNames)
{
    // First row: no NAME gives "unknown system", and with HEIGHT 0 the radius is 1.1 × (1e11 +
    // 7e9); an empty system gives 1.1; a root other than SOLARSYSTEM builds nothing, keeps an
    // empty name and 1.0, and is not announced.
    struct Case {
        const char* xml;
        const char* name;
        double boundingRadius;
        std::size_t bodies;
        bool announced;
    } cases[] = {
        {R"(<SOLARSYSTEM><PLANET RADIUS="7e9" HEIGHT="0" ORBIT="1e11"/></SOLARSYSTEM>)", "unknown system",
         1.1 * 1.07e11, 1, true},
        {R"(<SOLARSYSTEM NAME="Empty"/>)", "Empty", 1.1, 0, true},
        {R"(<GALAXY NAME="Other"><PLANET RADIUS="7e9"/></GALAXY>)", "", 1.0, 0, false},
    };
    for (const Case& c : cases) {
        XmlElement e(c.xml);
        MessageCapture cap;
        NySolarSystem system;
        system.buildFromConfig(e.element);
        EXPECT_EQ(system.name, c.name) << c.xml;
        EXPECT_DOUBLE_EQ(system.boundingRadius, c.boundingRadius) << c.xml;
        EXPECT_EQ(system.children.size(), c.bodies) << c.xml;
        EXPECT_EQ(cap.contains("Initializing solar system"), c.announced) << c.xml;
    }
}

// Drawing into the test's 64 × 64 offscreen target with a plain perspective.
struct DrawFixture : SystemFixture {
    C3DCamera camera;

    // Each case starts from a cleared 64 × 64 target, a frustum from 1 to 1e6 and an identity
    // modelview, with lighting, texturing and depth testing off so pixel reads see only flat
    // colour.
    void SetUp() override
    {
        glViewport(0, 0, 64, 64);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-1, 1, -1, 1, 1, 1e6);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
    }

    // Sum of red, green and blue at one pixel: 765 for white, 0 for black.
    int brightness(int x, int y)
    {
        unsigned char rgba[4] = {0, 0, 0, 0};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return rgba[0] + rgba[1] + rgba[2];
    }
};

// From 100 away a system of bounding radius 10 is drawn as one point counted as a single
// primitive, and none of its bodies is drawn.
TEST_F(DrawFixture, FromOutsideTheSystemIsOneWhitePoint)
{
    RecordingBody* b = add("b", 5.0, 100);
    system.boundingRadius = 10.0;
    camera.position = Vector3d(0.0, 0.0, 100.0); // looking down −z at the system
    system.draw(&camera);
    EXPECT_EQ(system.drawCount, 1);
    EXPECT_TRUE(log.draws.empty());
    EXPECT_EQ(brightness(32, 32), 3 * 255);
    EXPECT_EQ(brightness(5, 5), 0);
    (void)b;
}

TEST_F(DrawFixture, ASystemBehindAFrustumPlaneDrawsNothing)
{
    add("b", 5.0, 100);
    system.boundingRadius = 10.0;
    camera.position = Vector3d(0.0, 0.0, 100.0);
    camera.frustumTest = true;
    camera.frustumApex = camera.position;
    // The first normal points +Z, away from the system at the origin as seen from z 100, so the
    // system lies outside that plane.
    camera.planeNormals = {Vector3d(0, 0, 1), Vector3d(1, 0, 0), Vector3d(-1, 0, 0), Vector3d(0, 1, 0),
                           Vector3d(0, -1, 0)};
    system.draw(&camera);
    EXPECT_EQ(system.drawCount, 0);
    EXPECT_TRUE(log.draws.empty());
    EXPECT_EQ(brightness(32, 32), 0);

    // Facing it, the same frustum test lets it through.
    camera.planeNormals[0] = Vector3d(0, 0, -1);
    system.draw(&camera);
    EXPECT_EQ(system.drawCount, 1);
}

// Bodies are drawn from farthest to nearest, then the nearest again with nearPass set; drawCount
// sums every draw's primitives; afterwards the children stay sorted nearest first and no body
// keeps nearPass.
TEST_F(DrawFixture, BodiesFarToNearThenTheNearestAgainInTheNearPass)
{
    add("far", 30.0, 1);
    add("nearest", 10.0, 100);
    add("middle", 20.0, 10);
    system.boundingRadius = 1e9;
    system.draw(&camera);
    EXPECT_EQ(log.draws, (std::vector<std::string>{"far", "middle", "nearest", "nearest near"}));
    EXPECT_EQ(system.drawCount, 1 + 10 + 100 + 100);
    EXPECT_EQ(system.children.front()->name, "nearest") << "the list is left sorted by distance";
    for (C3DBase* body : system.children)
        EXPECT_FALSE(static_cast<LODObject*>(body)->nearPass);

    // Terrain coarser than the near level has nothing for the near pass: the
    // count holds what was drawn, the nearest body once.
    log.draws.clear();
    static_cast<LODObject*>(system.children.front())->targetLevel = 14;
    system.draw(&camera);
    EXPECT_EQ(log.draws, (std::vector<std::string>{"far", "middle", "nearest"}));
    EXPECT_EQ(system.drawCount, 1 + 10 + 100);
}

TEST_F(DrawFixture, CloseBodiesSwitchToTheNearRangeBeforeTheNearPass)
{
    NyGameEngine window; // the projection switch goes through the engine's frame context
    // The camera's frame comes from this window, so projection changes made while drawing show up
    // in window.farProjection.
    camera.frame = window.frameContext();
    window.viewWidth = 64;
    window.viewHeight = 64;
    // Close means a surface distance below 2000, or for a planet an altitude within 2000 of a sea
    // or below 12000 with clouds; without sea or clouds altitude does not count.
    struct Case {
        bool planet;
        bool water, clouds;
        double surfaceDistance, altitude;
        bool close;
        const char* what;
    } cases[] = {
        {false, false, false, 1999.0, 1e9, true, "any body within 2 km"},
        {false, false, false, 2000.0, 0.0, false, "2 km exactly"},
        {true, true, false, 5000.0, 1999.0, true, "within 2 km of a sea"},
        {true, true, false, 5000.0, 2001.0, false, "above that"},
        {true, false, true, 5000.0, 11999.0, true, "below 12 km with clouds"},
        {true, false, true, 5000.0, 12001.0, false, "above that"},
        {true, false, false, 5000.0, 100.0, false, "sea level counts only with a sea or clouds"},
    };
    for (const Case& c : cases) {
        NySolarSystem local;
        local.boundingRadius = 1e12;
        Log caseLog;
        LODObject* body;
        if (c.planet) {
            auto* p = new RecordingPlanet;
            p->radius = 1e6;
            p->hasWater = c.water;
            p->hasClouds = c.clouds;
            // Centre placed 1e6 + altitude along −Z, so its distance from the origin minus the
            // radius equals the row's altitude.
            p->position = Vector3d(0.0, 0.0, -(1e6 + c.altitude));
            p->log = &caseLog;
            p->surfaceDistance = c.surfaceDistance;
            body = p;
        } else {
            auto* s = new RecordingBody;
            s->log = &caseLog;
            s->surfaceDistance = c.surfaceDistance;
            body = s;
        }
        local.children.push_back(body);
        // Reset to the far range before each draw, so a 0 afterwards shows that drawing switched
        // it.
        window.farProjection = 1;
        local.draw(&camera);
        EXPECT_EQ(caseLog.farProjectionDuringNearPass, c.close ? 0 : 1) << c.what;
        EXPECT_EQ(window.farProjection, 0) << "everything after the system uses the near range: " << c.what;
    }
}

namespace {

TEST_F(DrawFixture, BodiesThatMayBeInFrontOfTheNearestPlanetAreDrawnAfterIt)
{
    // The camera 20 000 km from a giant's centre, in its ring plane: the ring
    // reaches past the camera, so part of it is in front of the planet's disc.
    auto* giant = add<RecordingPlanet>("giant", 1.3e7);
    giant->radius = 7.0e6;
    giant->position = Vector3d(0, 0, -2.0e7);
    // The ring's distance 1.5e7 exceeds the giant's 1.3e7, so plain far-to-near order would draw
    // it first; the expected list puts it after the giant.
    auto* ring = add("ring", 1.5e7);
    ring->position = giant->position;
    ring->boundingRadius = 1.4e8;
    auto* moonBehind = add("moon behind", 8.0e8);
    moonBehind->position = Vector3d(0, 0, -8.2e8);
    moonBehind->boundingRadius = 1.7e6;
    system.boundingRadius = 1e12;
    // Level 20 leaves the giant nothing for the near pass, so it is drawn once and the list shows
    // only the order around it.
    giant->targetLevel = 20; // nothing for the near pass
    system.draw(&camera);
    // What lies behind the planet first; the planet on a cleared depth buffer;
    // then what can cover it, depth-tested against the planet.
    EXPECT_EQ(log.draws, (std::vector<std::string>{"moon behind", "giant", "ring"}));
}

} // namespace
