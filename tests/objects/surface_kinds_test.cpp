// The kinds of surface object without OpenGL: configuration and its warnings,
// reading the XML element, and the geometry and counts of houses, plants and
// rocks. Pictures are left out (an empty name loads nothing), so no context is
// needed.
#include "common/MessageCapture.h"
#include "objects/NyAsteroid.h"
#include "objects/NyHouse.h"
#include "objects/NyPlant.h"
#include "objects/Placement.h"

#include <QDomDocument>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// The document is static so that it outlives the call and the returned element keeps a live owner.
// The result of setContent is not checked, so every caller passes well-formed XML.
QDomElement parseElement(const QString& xml)
{
    static QDomDocument document; // keeps the element's document alive for the test
    document.setContent(xml);
    return document.documentElement();
}

// Builds the exact log line a kind is expected to print by formatting the name and the number with
// the same pattern. For example, "boundingRadius of %s is: %f" with "tower" and 30.0 gives
// "boundingRadius of tower is: 30.000000". Text longer than the 256-byte buffer is cut off by
// snprintf.
std::string formatted(const char* pattern, const std::string& name, double value)
{
    char text[256];
    std::snprintf(text, sizeof text, pattern, name.c_str(), value);
    return text;
}

// ---- configure ------------------------------------------------------------------------

struct LevelCase {
    // The size fed to configure, in metres.
    float width, height;
    // The expected size classes for that size.
    int minLevel, maxLevel;
};

// The cases pin the mapping: M is the larger extent truncated to an integer, minLevel is its count
// of binary digits, and maxLevel is minLevel + 2 but never above 10. For example, 15.9 truncates
// to 15 (binary 1111), which gives minLevel 4 and maxLevel 6. 3000 has 12 digits, so maxLevel is
// capped at 10 even though it is below minLevel.
TEST(SurfaceKindConfigure, SizeClassesFollowTheLargerExtent)
{
    const LevelCase cases[] = {
        {20.0f, 10.0f, 5, 7}, // M = 20: five binary digits
        {0.5f, 0.3f, 0, 2}, // below a metre: M = 0
        {3000.0f, 1.0f, 12, 10}, // coarsest class capped at 10
        {1.0f, 1.0f, 1, 3},      {10.0f, 20.0f, 5, 7}, // height counts as much as width
        {16.0f, 0.0f, 5, 7}, // exactly a power of two
        {15.9f, 0.0f, 4, 6}, // truncated, not rounded
    };
    for (const LevelCase& c : cases) {
        // A fresh capture for each case swallows that case's boundingRadius message, so the
        // messages do not pile up.
        MessageCapture cap;
        NyStaticObject kind;
        // The arguments are width, height, picture, density, lowest altitude and highest altitude.
        // The empty picture name loads nothing.
        kind.configure(c.width, c.height, "", 0.5f, -1.0f, 1.0f);
        EXPECT_EQ(kind.minLevel, c.minLevel) << c.width << " x " << c.height;
        EXPECT_EQ(kind.maxLevel, c.maxLevel) << c.width << " x " << c.height;
    }
}

// The generic bounding radius is sqrt(2·width² + height²), which is sqrt(800 + 100) = 30 here. It
// is logged with %f, so the test compares against the same formatting.
TEST(SurfaceKindConfigure, StoresValuesAndReportsTheBoundingRadius)
{
    MessageCapture cap;
    NyStaticObject kind;
    kind.setName("tower");
    kind.configure(20.0f, 10.0f, "", 0.25f, -5.0f, 800.0f);
    EXPECT_FLOAT_EQ(kind.width, 20.0f);
    EXPECT_FLOAT_EQ(kind.height, 10.0f);
    EXPECT_FLOAT_EQ(kind.density, 0.25f);
    EXPECT_FLOAT_EQ(kind.minAltitude, -5.0f);
    EXPECT_FLOAT_EQ(kind.maxAltitude, 800.0f);
    EXPECT_DOUBLE_EQ(kind.boundingRadius, std::sqrt(2.0 * 400.0 + 100.0));
    EXPECT_TRUE(cap.contains(formatted("boundingRadius of %s is: %f", "tower", std::sqrt(900.0))));
    // With no picture loaded, the texture id stays 0.
    EXPECT_EQ(kind.texture.textureId, 0u);
}

// The warning about the unreadable file comes from the picture reader, not from the kind.
// Configuring still completes, and exactly two messages appear in total.
TEST(SurfaceKindConfigure, AMissingPictureWarnsOnlyThroughTheReader)
{
    MessageCapture cap;
    NyPlant kind;
    kind.setName("fern");
    kind.configure(1.0f, 2.0f, "no/such/fern.bmp", 1.0f, 0.0f, 10.0f);
    EXPECT_TRUE(cap.contains("Could not open texture file no/such/fern.bmp"));
    EXPECT_EQ(kind.texture.textureId, 0u);
    EXPECT_EQ(kind.texture.pixels, nullptr);
    // Still a usable kind.
    EXPECT_FLOAT_EQ(kind.density, 1.0f);
    EXPECT_EQ(cap.messages().size(), 2u);
}

// A rock first reports the generic radius, sqrt(2·10² + 6²) = sqrt(236) ≈ 15.36, and then replaces
// it with half the width (5) and logs the change. The order of the two messages is checked.
TEST(SurfaceKindConfigure, RockRadiusIsHalfTheWidthAndBothMessagesAppear)
{
    MessageCapture cap;
    NyAsteroid rock;
    rock.setName("boulder");
    rock.configure(10.0f, 6.0f, "", 0.1f, 0.0f, 1000.0f);
    EXPECT_DOUBLE_EQ(rock.boundingRadius, 5.0);
    ASSERT_EQ(cap.messages().size(), 2u);
    EXPECT_EQ(cap.messages()[0], formatted("boundingRadius of %s is: %f", "boulder", std::sqrt(236.0)));
    EXPECT_EQ(cap.messages()[1], formatted("boundingRadius of %s changed to: %f", "boulder", 5.0));
}

// Plants are the one kind that leaves space free; houses, rocks and the plain base kind all block
// it.
TEST(SurfaceKindConfigure, EachKindKeepsSpaceAsItsSortDoes)
{
    EXPECT_TRUE(NyStaticObject().blocksSpace); // the empty marker
    EXPECT_TRUE(NyHouse().blocksSpace);
    EXPECT_FALSE(NyPlant().blocksSpace);
    EXPECT_TRUE(NyAsteroid().blocksSpace);
}

// ---- readConfig -----------------------------------------------------------------------

TEST(SurfaceKindReadConfig, ReadsEveryAttribute)
{
    MessageCapture cap;
    NyHouse house;
    // MAX_H is written as "1e3" to show that exponent notation is accepted.
    const bool ok = house.readConfig(parseElement("<HOUSE NAME=\"block\" WIDTH=\"12.5\" HEIGHT=\"30\" TEXTURE=\"\" "
                                                  "DENSITY=\"0.75\" MIN_H=\"-2\" MAX_H=\"1e3\"/>"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(house.name, "block");
    EXPECT_FLOAT_EQ(house.width, 12.5f);
    EXPECT_FLOAT_EQ(house.height, 30.0f);
    EXPECT_FLOAT_EQ(house.density, 0.75f);
    EXPECT_FLOAT_EQ(house.minAltitude, -2.0f);
    EXPECT_FLOAT_EQ(house.maxAltitude, 1000.0f);
    // The value 5 comes from the larger extent, the height 30 (binary 11110), not from the width
    // 12.5.
    EXPECT_EQ(house.minLevel, 5);
    // A successful read goes on to configure, which is what prints this message.
    EXPECT_TRUE(cap.containsPart("boundingRadius of block is:"));
}

// Leading spaces, a plus sign and trailing text ("4m") are accepted, as strtod accepts them. No
// digits, an empty value, nan, an infinity and 1e308 (too large for a float) produce a warning and
// are read as 0. 1e30 still fits in a float.
TEST(SurfaceKindReadConfig, NumbersAreReadLikeStrtod)
{
    struct Case {
        const char* text;
        float value;
        bool warned; // no number at all, or none a float can hold
    };
    const Case cases[] = {{"7", 7.0f, false},   {" 2.5", 2.5f, false}, {"+3", 3.0f, false},       {"4m", 4.0f, false},
                          {"tall", 0.0f, true}, {"", 0.0f, true},      {"-1.5e1", -15.0f, false}, {"nan", 0.0f, true},
                          {"-inf", 0.0f, true}, {"1e308", 0.0f, true}, {"1e30", 1e30f, false}};
    for (const Case& c : cases) {
        MessageCapture cap;
        NyPlant plant;
        // Only WIDTH varies and the other four keys are valid. So even a value that only earns a
        // warning leaves readConfig returning true.
        const QString xml =
            QString("<PLANT WIDTH=\"%1\" HEIGHT=\"1\" DENSITY=\"1\" MIN_H=\"0\" MAX_H=\"1\"/>").arg(c.text);
        // The quoted text is streamed so that a failing case shows which input it was.
        ASSERT_TRUE(plant.readConfig(parseElement(xml))) << c.text;
        EXPECT_FLOAT_EQ(plant.width, c.value) << '"' << c.text << '"';
        EXPECT_EQ(cap.containsPart("<PLANT> WIDTH=\"" + std::string(c.text) + "\": not a finite number, read as 0"),
                  c.warned)
            << '"' << c.text << '"';
    }
}

// Each of the five required keys is left out once, with the rest set to 1. The refusal names the
// tag and the NAME attribute.
TEST(SurfaceKindReadConfig, AKindLackingANumberIsRefused)
{
    const char* keys[] = {"WIDTH", "HEIGHT", "DENSITY", "MIN_H", "MAX_H"};
    for (const char* missing : keys) {
        QString xml = "<ROCK NAME=\"stone\"";
        // The != compares pointers, not strings. This works because both loops walk the same
        // array.
        for (const char* key : keys)
            if (key != missing)
                xml += QString(" %1=\"1\"").arg(key);
        xml += "/>";
        MessageCapture cap;
        NyAsteroid rock;
        EXPECT_FALSE(rock.readConfig(parseElement(xml))) << missing;
        EXPECT_TRUE(cap.contains(std::string("ROCK stone has no ") + missing + " and is left out")) << missing;
        // Refusal happens before configure, so no radius message may appear.
        EXPECT_FALSE(cap.containsPart("boundingRadius")) << "a refused kind is not configured";
    }
}

// A missing NAME attribute keeps whatever name was set before the read.
TEST(SurfaceKindReadConfig, WithoutNameTheKindKeepsItsOwn)
{
    MessageCapture cap;
    NyPlant plant;
    plant.setName("kept");
    ASSERT_TRUE(
        plant.readConfig(parseElement("<PLANT WIDTH=\"1\" HEIGHT=\"1\" DENSITY=\"1\" MIN_H=\"0\" MAX_H=\"1\"/>")));
    EXPECT_EQ(plant.name, "kept");
}

// ---- houses ---------------------------------------------------------------------------

std::unique_ptr<NyHouse> makeHouse(float width, float height)
{
    // The capture swallows configure's radius message and is gone before the house is used.
    MessageCapture cap;
    auto house = std::make_unique<NyHouse>();
    // The house has density 1, altitudes 0 to 100 and no picture; tests vary only the size.
    house->configure(width, height, "", 1.0f, 0.0f, 100.0f);
    return house;
}

// Up close the count is 24 plus trunc(0.4·height): 20 gives 32 and 10 gives 28. Once floors are no
// longer drawn it falls to 24. For a 10 x 20 house that change happens between g = 255 and g =
// 256.
TEST(House, CountsFollowDistanceAndHeight)
{
    struct Case {
        float width, height;
        int gridDistance;
        int count;
    };
    const Case cases[] = {
        {10.0f, 20.0f, 0, 32}, // near: 24 + trunc(8)
        {10.0f, 20.0f, 255, 32}, // L = 7 = minLevel + 2: floors still drawn
        {10.0f, 20.0f, 256, 24}, // far: no floors
        {10.0f, 20.0f, 100000, 24}, {10.0f, 4.0f, 0, 25}, // 24 + trunc(1.6), though no floor quad exists
        {10.0f, 10.0f, 0, 28},
    };
    for (const Case& c : cases) {
        const auto house = makeHouse(c.width, c.height);
        EXPECT_EQ(house->primitiveCount(c.gridDistance), c.count)
            << c.width << " x " << c.height << " at " << c.gridDistance;
    }
}

TEST(House, AlphaTestAndFloorsByDistanceOctave)
{
    // The larger extent is 30 (binary 11110), which is five digits.
    const auto house = makeHouse(20.0f, 30.0f); // minLevel 5
    ASSERT_EQ(house->minLevel, 5);
    struct Case {
        int g;
        bool alpha, floors;
        float opacity;
    };
    // A worked example: g = 64 gives log2(65) ≈ 6.02, then 6.02 − 4 = 2.02, and 1/2.02 ≈ 0.495.
    // Alpha testing already stops at g = 64, while floors last until g = 255.
    const Case cases[] = {
        // Opacity 1 / max(1, log2(g + 1) − 4): full up to g = 31, then one
        // step down per octave.
        {0, true, true, 1.0f},     {1, true, true, 1.0f},     {31, true, true, 1.0f},
        {63, true, true, 0.5f},    {64, false, true, 0.495f}, {127, false, true, 1.0f / 3.0f},
        {255, false, true, 0.25f}, {256, false, false, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(house->alphaTested(c.g), c.alpha) << "g = " << c.g;
        EXPECT_EQ(house->drawsFloors(c.g), c.floors) << "g = " << c.g;
        // Opacity is checked only where floors are drawn, so the 0 given for g = 256 is never
        // compared.
        if (c.floors)
            EXPECT_NEAR(house->floorOpacity(c.g), c.opacity, 0.01f) << "g = " << c.g;
    }
}

// Floors sit at each multiple of 5 that lies strictly below the height. 20 gives 5, 10 and 15 but
// not 20, 5 gives none, and 5.5 gives 5. Every floor quad must be flat, meaning all its corners
// share one y.
TEST(House, FloorsEveryFiveMetresBelowTheCeiling)
{
    struct Case {
        float height;
        std::vector<float> levels;
    };
    const Case cases[] = {{20.0f, {5, 10, 15}}, {10.0f, {5}}, {5.0f, {}}, {4.0f, {}}, {5.5f, {5}}};
    for (const Case& c : cases) {
        const auto house = makeHouse(10.0f, c.height);
        std::vector<float> got;
        for (const NyHouse::Quad& q : house->floors()) {
            for (const NyHouse::Corner& corner : q.corners)
                EXPECT_FLOAT_EQ(corner.position[1], q.corners[0].position[1]);
            got.push_back(q.corners[0].position[1]);
        }
        // The vectors are compared exactly, so the levels must also come out in ascending order.
        EXPECT_EQ(got, c.levels) << "height " << c.height;
    }
}

// For a 10 x 20 house the interior reaches 5 either side of the centre and runs from 0 to 20 up.
// The picture repeats every 5 metres, so the largest s is 10/5 = 2 and the largest t is 20/5 = 4.
TEST(House, BoxSpansWidthAndHeightWithFiveMetreRepeats)
{
    const auto house = makeHouse(10.0f, 20.0f);
    float lowX = 1e9f, highX = -1e9f, lowY = 1e9f, highY = -1e9f, maxS = 0.0f, maxT = 0.0f;
    for (const NyHouse::Quad& q : house->interiorWalls()) {
        for (const NyHouse::Corner& c : q.corners) {
            // x and z share one range because the house is checked as square in plan.
            lowX = std::min({lowX, c.position[0], c.position[2]});
            highX = std::max({highX, c.position[0], c.position[2]});
            lowY = std::min(lowY, c.position[1]);
            highY = std::max(highY, c.position[1]);
            maxS = std::max(maxS, c.texCoord[0]);
            maxT = std::max(maxT, c.texCoord[1]);
        }
    }
    EXPECT_FLOAT_EQ(lowX, -5.0f);
    EXPECT_FLOAT_EQ(highX, 5.0f);
    EXPECT_FLOAT_EQ(lowY, 0.0f);
    EXPECT_FLOAT_EQ(highY, 20.0f);
    EXPECT_FLOAT_EQ(maxS, 2.0f);
    EXPECT_FLOAT_EQ(maxT, 4.0f);

    float deepest = 0.0f;
    for (const NyHouse::Quad& q : house->shell())
        for (const NyHouse::Corner& c : q.corners)
            deepest = std::min(deepest, c.position[1]);
    // The shell reaches down to −20 for this house.
    EXPECT_FLOAT_EQ(deepest, -20.0f);
    // The shell has ten quads, with the roof at index 0 and the foundation's bottom at index 1.
    EXPECT_EQ(house->shell().size(), 10u);
    EXPECT_EQ(house->interiorFlats().size(), 2u);
}

Vector3d apply(const std::array<double, 16>& m, const std::array<float, 3>& p)
{
    // Multiplies p by the upper 3x3 of a column-major 4x4 matrix. The translation in m[12..14] is
    // ignored, so only direction and relative position carry through.
    return Vector3d(m[0] * p[0] + m[4] * p[1] + m[8] * p[2], m[1] * p[0] + m[5] * p[1] + m[9] * p[2],
                    m[2] * p[0] + m[6] * p[1] + m[10] * p[2]);
}

// The counter-clockwise winding normal of a quad after the upright frame.
Vector3d windingNormal(const NyHouse::Quad& q, const std::array<double, 16>& m)
{
    const Vector3d a = apply(m, q.corners[0].position);
    const Vector3d b = apply(m, q.corners[1].position);
    const Vector3d c = apply(m, q.corners[2].position);
    // The cross product of the first two edges points toward the side from which corners 0, 1, 2
    // appear counter-clockwise.
    return (b - a).cross(c - a);
}

// How far the winding normal points away from the house's vertical axis.
double outwardness(const NyHouse::Quad& q, const std::array<double, 16>& m)
{
    // The lambda binds the frame so that the calls below take one argument. The :: prefix reaches
    // the free function it shadows.
    auto apply = [&](const std::array<float, 3>& p) { return ::apply(m, p); };
    const Vector3d winding = windingNormal(q, m);
    Vector3d centre;
    for (const NyHouse::Corner& corner : q.corners)
        centre += apply(corner.position) * 0.25;
    const Vector3d up = apply({0.0f, 1.0f, 0.0f});
    // When up has unit length, removing centre's part along up leaves the horizontal offset from
    // the axis to the quad.
    const Vector3d away = centre - up * centre.dot(up); // from the axis to the wall
    // A positive result means the winding normal points away from the axis.
    return winding.dot(away);
}

TEST(House, WallsFaceTheRightWayThroughTheMirroredFrame)
{
    const auto house = makeHouse(10.0f, 20.0f);
    // Through the patch frame the counter-clockwise winding normal of every
    // wall points out of the house: the shell (front faces counter-clockwise)
    // is seen from outside, the interior walls (front faces clockwise) from
    // inside. Checked on frames of several patch orientations.
    const Vector3i corners[] = {{0, 0, 1 << 15}, {1 << 15, 100, -300}, {5, 1 << 15, 7}, {-(1 << 15), -40, 9}};
    for (const Vector3i& cell : corners) {
        const auto frame = placement::uprightFrame(cell);
        for (const NyHouse::Quad& q : house->interiorWalls())
            EXPECT_GT(outwardness(q, frame), 0.0) << "interior wall, cell " << cell.x << "," << cell.y << "," << cell.z;
        const auto shell = house->shell();
        // The roof and the bottom lie across the axis, so their centres have almost no offset from
        // it. They are checked against up instead.
        for (std::size_t i = 2; i < shell.size(); ++i) // foundation and walls
            EXPECT_GT(outwardness(shell[i], frame), 0.0) << "shell quad " << i;
        // The roof faces up and the foundation's bottom down.
        const Vector3d up(frame[4], frame[5], frame[6]);
        EXPECT_GT(windingNormal(shell[0], frame).dot(up), 0.0);
        EXPECT_LT(windingNormal(shell[1], frame).dot(up), 0.0);
    }
}

// ---- plants ---------------------------------------------------------------------------

TEST(Plant, CrossedQuadsStandOnTheGround)
{
    // The plant is 4 wide and 6 tall, so each quad should span −2 to 2 across and 0 to 6 up.
    MessageCapture cap;
    NyPlant plant;
    plant.configure(4.0f, 6.0f, "", 1.0f, 0.0f, 10.0f);
    const auto corners = plant.corners();
    for (int quad = 0; quad < 2; ++quad) {
        float low = 1e9f, high = -1e9f, left = 1e9f, right = -1e9f;
        for (int i = 0; i < 4; ++i) {
            const auto& p = corners[4 * quad + i].position;
            low = std::min(low, p[1]);
            high = std::max(high, p[1]);
            // The first quad lies in the x-y plane (z = 0) and the second in the z-y plane (x =
            // 0).
            const float across = quad == 0 ? p[0] : p[2];
            EXPECT_FLOAT_EQ(quad == 0 ? p[2] : p[0], 0.0f);
            left = std::min(left, across);
            right = std::max(right, across);
            // The picture's top row is at the top of the plant.
            EXPECT_FLOAT_EQ(corners[4 * quad + i].texCoord[1], p[1] / 6.0f);
        }
        EXPECT_FLOAT_EQ(low, 0.0f);
        EXPECT_FLOAT_EQ(high, 6.0f);
        EXPECT_FLOAT_EQ(left, -2.0f);
        EXPECT_FLOAT_EQ(right, 2.0f);
    }
}

// The match is case-sensitive: "nocolor" counts both as the whole name and at the end of one,
// while "noColor" and an empty name do not.
TEST(Plant, GroundColourOnlyForNocolorKinds)
{
    const std::pair<const char*, bool> cases[] = {
        {"grass_nocolor", true}, {"nocolor", true}, {"bush", false}, {"noColor", false}, {"", false}};
    for (const auto& [name, tinted] : cases) {
        NyPlant plant;
        plant.setName(name);
        EXPECT_EQ(plant.takesGroundColour(), tinted) << name;
    }
}

// ---- rocks ----------------------------------------------------------------------------

TEST(Rock, DetailDepthFromGridDistance)
{
    struct Case {
        int maxLevel, g, depth;
    };
    // For maxLevel 2 the depth drops by one with each doubling of g, from 3 at g = 4 to 0 at g =
    // 32, and stays 0 beyond. With maxLevel 7 the same steps come five doublings later, so g = 256
    // gives 2.
    const Case cases[] = {
        {0, 0, 3},  {2, 0, 3},  {10, 0, 3}, // g = 0 is always the finest
        {2, 32, 0}, {2, 16, 1}, {2, 8, 2},  {2, 4, 3}, {2, 1 << 20, 0}, {7, 256, 2}, {7, 255, 3}, {7, 1024, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NyAsteroid::detailDepth(c.maxLevel, c.g), c.depth) << "maxLevel " << c.maxLevel << " g " << c.g;
    }
    // The count is 20·4^depth, so depth 3 gives 20·64 = 1280.
    EXPECT_EQ(NyAsteroid::triangleCount(0), 20);
    EXPECT_EQ(NyAsteroid::triangleCount(3), 1280);
}

TEST(Rock, DepthZeroIsTheIcosahedronScaledToTheKind)
{
    MessageCapture cap;
    NyAsteroid rock;
    // The semi-axes are half the width in x and z (4) and half the height in y (1).
    rock.configure(8.0f, 2.0f, "", 1.0f, 0.0f, 1.0f);
    const auto corners = rock.triangles(0);
    // The corners are not shared: each of the 20 faces carries its own 3, giving 60.
    ASSERT_EQ(corners.size(), 60u);
    for (std::size_t f = 0; f < 20; ++f) {
        for (int c = 0; c < 3; ++c) {
            const auto& v = NyAsteroid::icosahedronVertices[NyAsteroid::icosahedronFaces[f][c]];
            const NyAsteroid::Corner& got = corners[3 * f + c];
            EXPECT_FLOAT_EQ(got.position[0], 4.0f * v[0]);
            EXPECT_FLOAT_EQ(got.position[1], 1.0f * v[1]);
            EXPECT_FLOAT_EQ(got.position[2], 4.0f * v[2]);
            // The normal is the unit vertex itself, copied without scaling.
            EXPECT_EQ(got.normal, v);
        }
    }
}

TEST(Rock, IcosahedronIsAClosedUnitSolidWoundOutward)
{
    for (const auto& v : NyAsteroid::icosahedronVertices)
        EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 1.0, 1e-5);
    // Every edge is shared by exactly two faces, in opposite directions.
    int edgeUse[12][12] = {};
    // Each face adds its three directed edges. A symmetric table means every edge used a → b is
    // also used b → a, which is what consistent outward winding needs.
    for (const auto& f : NyAsteroid::icosahedronFaces)
        for (int c = 0; c < 3; ++c)
            ++edgeUse[f[c]][f[(c + 1) % 3]];
    for (int a = 0; a < 12; ++a)
        for (int b = 0; b < 12; ++b)
            EXPECT_EQ(edgeUse[a][b], edgeUse[b][a]) << a << "-" << b;
}

TEST(Rock, SubdivisionStaysOnTheEllipsoid)
{
    MessageCapture cap;
    NyAsteroid rock;
    // The semi-axes are 3, 2 and 3.
    rock.configure(6.0f, 4.0f, "", 1.0f, 0.0f, 1.0f);
    for (int depth = 1; depth <= 3; ++depth) {
        const auto corners = rock.triangles(depth);
        ASSERT_EQ(corners.size(), 3u * NyAsteroid::triangleCount(depth));
        for (const NyAsteroid::Corner& c : corners) {
            const auto& n = c.normal;
            // After subdivision each normal is again of unit length, and the position is that
            // normal scaled by the semi-axes.
            ASSERT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0, 1e-5);
            ASSERT_FLOAT_EQ(c.position[0], 3.0f * n[0]);
            ASSERT_FLOAT_EQ(c.position[1], 2.0f * n[1]);
            ASSERT_FLOAT_EQ(c.position[2], 3.0f * n[2]);
        }
    }
    // The first face's first child triangle: corner p and the two midpoints.
    const auto corners = rock.triangles(1);
    const auto& p = NyAsteroid::icosahedronVertices[0];
    const auto& q = NyAsteroid::icosahedronVertices[4];
    const Vector3d pq = Vector3d(p[0] + q[0], p[1] + q[1], p[2] + q[2]).normalized();
    EXPECT_EQ(corners[0].normal, p);
    EXPECT_NEAR(corners[1].normal[0], pq.x, 1e-6);
    EXPECT_NEAR(corners[1].normal[1], pq.y, 1e-6);
    EXPECT_NEAR(corners[1].normal[2], pq.z, 1e-6);
}

TEST(Rock, TextureWrapsAroundTheVerticalAxis)
{
    struct Case {
        NyAsteroid::Direction v;
        float u, t;
    };
    // u is fixed at the quarter turns around y: +z is 0.5, +x is 0.75, −x is 0.25, and −z is 1
    // rather than 0. t runs from 0 at the south pole to 1 at the north pole, with the equator at
    // 0.5.
    const Case cases[] = {
        {{0.0f, 0.0f, 1.0f}, 0.5f, 0.5f}, // facing +z: the middle of the picture
        {{0.0f, 0.0f, -1.0f}, 1.0f, 0.5f}, // the seam takes the right edge
        {{1.0f, 0.0f, 0.0f}, 0.75f, 0.5f}, {{-1.0f, 0.0f, 0.0f}, 0.25f, 0.5f},
        {{0.0f, 1.0f, 0.0f}, 0.5f, 1.0f}, // north pole: top row
        {{0.0f, -1.0f, 0.0f}, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        const auto tc = NyAsteroid::sphereTexCoord(c.v);
        EXPECT_NEAR(tc[0], c.u, 1e-6) << c.v[0] << "," << c.v[1] << "," << c.v[2];
        EXPECT_NEAR(tc[1], c.t, 1e-6) << c.v[0] << "," << c.v[1] << "," << c.v[2];
    }
}

} // namespace
