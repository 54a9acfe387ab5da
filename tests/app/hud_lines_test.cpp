// The heads-up lines: exact texts for given values, the latitude and longitude
// read from the cell under the camera, and the glue that takes the values from
// the engine and the scene objects.
#include "app/HeadsUpDisplay.h"
#include "app/NyGameEngine.h"
#include "scene/C3DCamera.h"
#include "scene/C3DObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// One formatted-line case: a label streamed only when the check fails, a lambda that builds the
// line, and the exact text it must equal. The lambda delays each formatter call until the test
// body runs.
struct LineCase {
    const char* what;
    std::function<std::string()> make;
    const char* expected;
};

class HudLine : public ::testing::TestWithParam<LineCase> { };

// The whole string is compared with operator==, so every padding space and every digit of
// precision in the expected text is part of the rule.
TEST_P(HudLine, FormatsExactly)
{
    const LineCase& c = GetParam();
    EXPECT_EQ(c.make(), c.expected) << c.what;
}

// Lives at namespace scope so the pointer handed to sunLine stays valid whenever the orbit lambda
// runs; the free-space case passes nullptr instead.
const std::string earth = "Earth";

// Test names come from the index because the case labels hold spaces. Worked values: 2451545.25 is
// a quarter day after the 12:00 of 2451545.0, hence 18:00; quality 3 and 1 read very high and
// medium, while 7 and 6 both fall back to perfect; 40000 m is shown in km but 500 m stays in m;
// 149597870700 m prints as 1.000 AU; 3e8 m/s is 1.00 c; cell (100, 100, 100) gives latitude
// asin(1/sqrt 3) = 35.26 and longitude 45.
INSTANTIATE_TEST_SUITE_P(
    Lines, HudLine,
    ::testing::Values(
        LineCase{"date at J2000 with the default speed-up", [] { return HeadsUpDisplay::dateLine(2451545.0, 100.0); },
                 "Date: Saturday 2000/01/01 12:00:00  (timeSpeedup  = 100.00 )"},
        LineCase{"date with a slow clock", [] { return HeadsUpDisplay::dateLine(2451545.25, 0.01); },
                 "Date: Saturday 2000/01/01 18:00:00  (timeSpeedup  =   0.01 )"},
        LineCase{"rate and quality names", [] { return HeadsUpDisplay::rateLine(30.5f, 3, 1, false, true, 40000.0); },
                 "30.50 FPS, very high Quality (minimum is medium Quality), 40.000 km fog view"},
        LineCase{"quality above the table takes the last name",
                 [] { return HeadsUpDisplay::rateLine(9.25f, 7, 6, false, true, 500.0); },
                 "9.25 FPS, perfect Quality (minimum is perfect Quality), 500.000 m fog view"},
        LineCase{"fog switched off shows no distance",
                 [] { return HeadsUpDisplay::rateLine(30.5f, 3, 1, false, false, 160000.0); },
                 "30.50 FPS, very high Quality (minimum is medium Quality), fog off"},
        LineCase{"a locked quality says so", [] { return HeadsUpDisplay::rateLine(12.0f, 2, 2, true, true, 40000.0); },
                 "12.00 FPS, high Quality (locked), 40.000 km fog view"},
        LineCase{"planet line over the equator at longitude 0",
                 [] { return HeadsUpDisplay::planetLine("Earth", 1500.0, 2000.0, Vector3i(0, 0, 4096)); },
                 "nearest planet is Earth:  1.500 km to ground,  2.000 km NN, NS[0.00] x WE[0.00]"},
        LineCase{"planet line on the north pole",
                 [] { return HeadsUpDisplay::planetLine("Earth", 12.5, 30.0, Vector3i(0, 4096, 0)); },
                 "nearest planet is Earth: 12.500 m to ground, 30.000 m NN, NS[90.00] x WE[0.00]"},
        LineCase{"planet line in the north-east",
                 [] { return HeadsUpDisplay::planetLine("Mars", 3e6, 3e6, Vector3i(100, 100, 100)); },
                 "nearest planet is Mars: 3000.000 km to ground, 3000.000 km NN, NS[35.26] x WE[45.00]"},
        LineCase{"any other body", [] { return HeadsUpDisplay::objectLine("Ring", 12.5); },
                 "nearest object is Ring: 12.500 m to surface"},
        LineCase{"player in orbit of a body", [] { return HeadsUpDisplay::sunLine(149597870700.0, &earth); },
                 " 1.000 AU to Sun, Camera in orbit of Earth"},
        LineCase{"player in free space", [] { return HeadsUpDisplay::sunLine(5e10, nullptr); },
                 "50000000.000 km to Sun, Camera in free space"},
        LineCase{"speed of light", [] { return HeadsUpDisplay::speedLine(300000000.0); },
                 "Speed 300000.000 km/s (1.00 * c)"},
        LineCase{"standing still", [] { return HeadsUpDisplay::speedLine(0.0); }, "Speed  0.000 m/s (0.00 * c)"},
        LineCase{"creeping: metres per second, not millimetres", [] { return HeadsUpDisplay::speedLine(0.003125); },
                 "Speed  0.003 m/s (0.00 * c)"},
        LineCase{"just below a kilometre per second", [] { return HeadsUpDisplay::speedLine(999.5); },
                 "Speed 999.500 m/s (0.00 * c)"},
        LineCase{"attitude: heading, pitch and bank",
                 [] {
                     // The braced values go in as pitch, bank and heading: -12.3 shows as -12, 4.6
                     // rounds to +5, and a heading of 7.0 is padded to 007.
                     return HeadsUpDisplay::attitudeLine({-12.3, 4.6, 7.0});
                 },
                 "Heading 007, pitch -12, bank +5 degrees"},
        LineCase{"attitude: a heading that rounds to 360 reads 000",
                 [] {
                     // Heading 359.7 rounds to 360 and wraps to 000; pitch -0.2 and bank -0.3
                     // round to zero and carry a plus sign, not a minus.
                     return HeadsUpDisplay::attitudeLine({-0.2, -0.3, 359.7});
                 },
                 "Heading 000, pitch +0, bank +0 degrees"},
        LineCase{"flying backwards", [] { return HeadsUpDisplay::speedLine(-2.5); }, "Speed -2.500 m/s (-0.00 * c)"},
        LineCase{"triangles, coarsest level and marked level",
                 [] { return HeadsUpDisplay::triangleLine(123456, 7, 12); },
                 "    123456 Triangles,  7 LODmin, 12 lineLOD"},
        LineCase{"screen and frame geometry", [] { return HeadsUpDisplay::screenLine(1920, 1080, 50, 80, 800, 600); },
                 "Screensize 1920 x 1080, Position of glframe (50, 80) with size 800 x 600"},
        LineCase{"stereo set-up", [] { return HeadsUpDisplay::stereoLine(0.1, 4.0); },
                 "Eye separation: 0.100000m, distance to screen: 4.000000m"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Only the direction of the cell from the body centre counts: these cells lie 512 out, the planet
// lines use 4096 and 100, and each axis maps to one pole or meridian.
TEST(HudLatitudeLongitude, DirectionsFromTheCentre)
{
    struct Case {
        Vector3i cell;
        double latitude;
        double longitude;
    } cases[] = {
        {{0, 0, 512}, 0.0, 0.0}, // longitude 0 lies towards +z
        {{512, 0, 0}, 0.0, 90.0}, // east is +x
        {{-512, 0, 0}, 0.0, -90.0}, {{0, 0, -512}, 0.0, 180.0}, // the date line
        {{0, 512, 0}, 90.0, 0.0}, // north is +y
        {{0, -512, 0}, -90.0, 0.0}, {{0, 0, 0}, 90.0, 0.0}, // the centre itself reads as the pole, not NaN
    };
    for (const Case& c : cases) {
        // The 1e-12 tolerance leaves room only for rounding; the cell coordinates are streamed so
        // a failing direction can be told apart.
        const auto at = HeadsUpDisplay::latitudeLongitude(c.cell);
        EXPECT_NEAR(at.latitude, c.latitude, 1e-12) << c.cell.x << "," << c.cell.y << "," << c.cell.z;
        EXPECT_NEAR(at.longitude, c.longitude, 1e-12) << c.cell.x << "," << c.cell.y << "," << c.cell.z;
    }
}

// The box is {x, y, width, height} of the largest 4:3 area inside the viewport: 1600 x 700 keeps
// height 700 and gets width 700 * 4 / 3 = 933.3, cut to 933; the 640 x 1024 eye keeps width 640,
// height 480, and y = 1024 - 480 = 544 puts it at the top, so y counts up from the bottom.
TEST(HudTextBox, KeepsTheTextScreenFourToThree)
{
    struct Case {
        std::array<int, 4> viewport, box;
    } cases[] = {
        {{0, 0, 800, 600}, {0, 0, 800, 600}},
        {{0, 0, 1600, 700}, {0, 0, 933, 700}}, // wide: full height at the left
        {{640, 0, 640, 1024}, {640, 544, 640, 480}}, // a stereo eye: full width at the top
        {{0, 0, 2520, 1080}, {0, 0, 1440, 1080}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HeadsUpDisplay::textBox(c.viewport), c.box) << c.viewport[2] << "x" << c.viewport[3];
}

// A default display gives eight lines spaced 20 apart from y = 20; the stereo line, the attitude
// line and the notice each add one line below them.
TEST(HudLayout, LinesTopToBottomAndStereoOnlyInStereo)
{
    HeadsUpDisplay hud;
    // Set before the first lines() call so the stereo layout further down has text, while the mono
    // list must still leave it out.
    hud.setStereoLine(0.1, 4.0);
    const auto mono = hud.lines(false);
    ASSERT_EQ(mono.size(), 8u);
    for (std::size_t i = 0; i < mono.size(); ++i)
        EXPECT_FLOAT_EQ(mono[i].y, 20.0f * float(i + 1));
    // Index 6 is the fixed help line, present before any engine values arrive.
    EXPECT_EQ(mono[6].text, "Press 'H' for help.");
    // Nothing has been counted yet: the slow lines are still empty.
    EXPECT_EQ(mono[0].text, "");
    EXPECT_EQ(mono[1].text, "");
    EXPECT_EQ(mono[4].text, "");

    // Stereo appends a ninth line at 9 * 20 = 180.
    const auto both = hud.lines(true);
    ASSERT_EQ(both.size(), 9u);
    EXPECT_FLOAT_EQ(both[8].y, 180.0f);
    EXPECT_EQ(both[8].text, "Eye separation: 0.100000m, distance to screen: 4.000000m");

    // A notice (which file a capture wrote) goes below the last line.
    hud.notice = "Saved /tmp/frame001.jpg";
    // With no attitude set the notice takes the next free slot: 180 in mono after eight lines, 200
    // in stereo after the eye line.
    EXPECT_EQ(hud.lines(false).back().text, hud.notice);
    EXPECT_FLOAT_EQ(hud.lines(false).back().y, 180.0f);
    EXPECT_FLOAT_EQ(hud.lines(true).back().y, 200.0f);
    // Near a body the attitude line comes first.
    hud.attitude = HeadsUpDisplay::AttitudeShown{0.0, 0.0, 90.0};
    const auto withAttitude = hud.lines(false);
    // Eight base lines, then the attitude at index 8 and y = 180, then the notice pushed down to
    // 200.
    ASSERT_EQ(withAttitude.size(), 10u);
    EXPECT_EQ(withAttitude[8].text, "Heading 090, pitch +0, bank +0 degrees");
    EXPECT_FLOAT_EQ(withAttitude[8].y, 180.0f);
    EXPECT_FLOAT_EQ(withAttitude[9].y, 200.0f);
}

// rebuildSlowLines reads clock, frame rate, quality, fog and player speed from the engine; the
// strings change only when it is called again.
TEST(HudFromEngine, SlowLinesTakeClockRateQualityAndPlayerSpeed)
{
    NyGameEngine e;
    e.julianDate = 2451545.0;
    e.timeSpeedup = 1000.0;
    e.statistics.fps = 42.0f;
    // Quality 4 reads super high and minimum 2 reads high; fog 1234 m is shown as 1.234 km, padded
    // to the width of the km field.
    e.currentQuality = 4;
    e.minQuality = 2;
    e.fogDistance = 1234.0f;
    e.player = std::make_unique<C3DObject>();
    // 1.5e8 m/s is half of the 3e8 m/s that prints as 1.00 c in the line cases.
    e.player->speed = 150000000.0;

    HeadsUpDisplay hud;
    hud.rebuildSlowLines(e);
    EXPECT_EQ(hud.date, "Date: Saturday 2000/01/01 12:00:00  (timeSpeedup  = 1000.00 )");
    EXPECT_EQ(hud.rate, "42.00 FPS, super high Quality (minimum is high Quality),  1.234 km fog view");
    // Both flags take effect only at the next rebuild: the rate line then shows (locked) instead
    // of the minimum and fog off instead of the distance.
    e.fogEnabled = false;
    e.qualityLocked = true;
    hud.rebuildSlowLines(e);
    EXPECT_EQ(hud.rate, "42.00 FPS, super high Quality (locked), fog off");
    // The speed line, untouched by the flags, is still built from player->speed on the second
    // rebuild.
    EXPECT_EQ(hud.speed, "Speed 150000.000 km/s (0.50 * c)");
}

// The orbit text follows the parent of the player argument, not the camera's own parent.
TEST(HudFromScene, SunLineFollowsThePlayersParentNotTheCamera)
{
    C3DObject earthBody;
    earthBody.setName("Earth");
    earthBody.setPosition(Vector3d(0.0, 0.0, 5e10));
    C3DObject player;
    player.setPosition(Vector3d(0.0, 0.0, 1e9));
    C3DCamera camera;
    camera.setParent(&player);
    camera.setPosition(Vector3d(0.0, 0.0, 2.0));

    HeadsUpDisplay hud;
    // The camera's distance from the origin, taken through its whole chain.
    hud.setSunLine(camera, &player);
    // With no parent on the player, 1e9 m plus the camera's 2 m gives 1000000.002 km, and there is
    // no body to orbit.
    EXPECT_EQ(hud.sun, "1000000.002 km to Sun, Camera in free space");

    player.setParent(&earthBody);
    hud.setSunLine(camera, &player);
    // Parented to the body at 5e10, the camera sits at 5e10 + 1e9 + 2 m = 51000000.002 km, and the
    // player's parent gives the name.
    EXPECT_EQ(hud.sun, "51000000.002 km to Sun, Camera in orbit of Earth");

    // Without a player the distance is still that of the camera chain, but the text falls back to
    // free space.
    hud.setSunLine(camera, nullptr);
    EXPECT_EQ(hud.sun, "51000000.002 km to Sun, Camera in free space");
}

// A body that is not a planet gets the object line; 2500 m is shown as 2.500 km.
TEST(HudFromScene, NonPlanetGivesTheNearestObjectLine)
{
    C3DObject ring;
    ring.setName("Ring");
    C3DCamera camera;
    HeadsUpDisplay hud;
    hud.setNearestLine(ring, 2500.0, camera);
    EXPECT_EQ(hud.nearest, "nearest object is Ring:  2.500 km to surface");
}

} // namespace
