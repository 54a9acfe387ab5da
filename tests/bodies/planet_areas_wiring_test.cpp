// DEM children of a planet element: each usable one becomes an area the
// surface queries use and a named marker among the planet's children; the
// ones that give no area leave nothing behind but their warnings.
#include "bodies/BodyTestWorld.h"
#include "bodies/NyPlanet.h"
#include "bodies/PlanetXml.h"
#include "common/MessageCapture.h"
#include "terrain/TerrainArea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// An uncompressed 24-bit TGA; rows are given south (bottom) first, as the
// file stores them.
std::vector<std::uint8_t> tgaBytes(int width, int height, const std::vector<std::uint8_t>& rgb)
{
    std::vector<std::uint8_t> out(18, 0);
    out[2] = 2;
    out[12] = std::uint8_t(width);
    out[13] = std::uint8_t(width >> 8);
    out[14] = std::uint8_t(height);
    out[15] = std::uint8_t(height >> 8);
    out[16] = 24;
    for (std::size_t p = 0; p + 2 < rgb.size(); p += 3) {
        out.push_back(rgb[p + 2]);
        out.push_back(rgb[p + 1]);
        out.push_back(rgb[p]);
    }
    return out;
}

// Grey rising eastwards, and a step up in the northern half: where a height
// comes from in the picture shows in its value.
constexpr int kSide = 16;
int ridgeGrey(int column, int rowFromSouth)
{
    return 32 + 8 * column + (rowFromSouth >= kSide / 2 ? 64 : 0);
}

// The height picture's MIN_H and MAX_H: grey g is g / 256 * 1000 - 100 metres.
double ridgeMetres(int column, int rowFromSouth)
{
    return ridgeGrey(column, rowFromSouth) / 256.0 * 1000.0 - 100.0;
}

struct Fixture {
    std::string heights;
    std::string colours;
};

Fixture writeFixture()
{
    const std::string dir = testworld::makeTempDir("areas");
    Fixture f{dir + "/ridge.tga", dir + "/ridge_colour.tga"};
    std::vector<std::uint8_t> grey;
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
            grey.insert(grey.end(), 3, std::uint8_t(ridgeGrey(c, r)));
    testworld::writeFile(f.heights, tgaBytes(kSide, kSide, grey));
    // South-west red, south-east green, north-west blue, north-east white.
    testworld::writeFile(f.colours, tgaBytes(2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}));
    return f;
}

std::string planetXml(const std::string& name, const Fixture& f)
{
    return "<PLANET NAME=\"" + name +
        "\" TYPE=\"MOON\" RADIUS=\"6370000\" HEIGHT=\"1000\">"
        "<DEM FILENAME=\"" +
        f.heights +
        "\" LEFT=\"10\" RIGHT=\"11\" BOTTOM=\"40\" TOP=\"41\""
        " MIN_H=\"-100\" MAX_H=\"900\" NAME=\"Ridge\" TEXTURE=\"" +
        f.colours +
        "\"/>"
        "<DEM FILENAME=\"nothere.dem\" NAME=\"Lost\"/>"
        "<DEM NAME=\"Nameless\"/>"
        "</PLANET>";
}

// The surface cell under a longitude and latitude (degrees).
Vector3i cellAt(NyPlanet& planet, double longitude, double latitude)
{
    const double theta = (90.0 - latitude) * kDegree;
    const double lambda = longitude * kDegree;
    const double r = planet.radius;
    return planet
        .positionToCell(r * std::sin(theta) * std::sin(lambda), r * std::cos(theta),
                        r * std::sin(theta) * std::cos(lambda))
        .cell;
}

TEST(PlanetAreaElements, UsableElementsBecomeAreasWithNamedMarkers)
{
    const Fixture f = writeFixture();
    const XmlElement xml(planetXml("AreaWiringMarkers", f));
    NyPlanet planet;
    MessageCapture messages;
    planet.readConfig(xml.element);

    ASSERT_EQ(planet.areas.size(), 1u);
    EXPECT_EQ(planet.areas[0]->name, "Ridge");
    EXPECT_TRUE(planet.areas[0]->picture);

    std::vector<std::string> names;
    const C3DBase* marker = nullptr;
    for (const C3DBase* child : planet.children) {
        names.push_back(child->name);
        if (child->name == "Ridge")
            marker = child;
    }
    EXPECT_EQ(names, std::vector<std::string>{"Ridge"});
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->parent, &planet);
    // Over the middle of the area, at the top of the relief.
    const double R = 6370000.0 + 1000.0;
    const double theta = 49.5 * kDegree, lambda = 10.5 * kDegree;
    EXPECT_NEAR(marker->position.x, R * std::sin(theta) * std::sin(lambda), 1e-6);
    EXPECT_NEAR(marker->position.y, R * std::cos(theta), 1e-6);
    EXPECT_NEAR(marker->position.z, R * std::sin(theta) * std::cos(lambda), 1e-6);

    EXPECT_TRUE(messages.contains("Now loading file " + f.heights));
    EXPECT_TRUE(
        messages.contains("Area Ridge: NS[40.00, 41.00] x WE[10.00, 11.00], min_h: 25.000000, max_h: 743.750000"));
    EXPECT_TRUE(messages.contains("Now loading file nothere.dem"));
    EXPECT_TRUE(messages.contains("Could not open DEM file nothere.dem"));
}

// The area answers the height query where the planet's geography puts it:
// east is east and north is north, from the area's own level on.
TEST(PlanetAreaElements, HeightsAndColoursComeFromTheAreaFromItsLevelOn)
{
    const Fixture f = writeFixture();
    const XmlElement xml(planetXml("AreaWiringHeights", f));
    NyPlanet planet;
    {
        MessageCapture quiet;
        planet.readConfig(xml.element);
    }
    ASSERT_EQ(planet.areas.size(), 1u);
    const int level = planet.areas[0]->level;

    struct Place {
        int column, rowFromSouth;
    };
    for (const Place p : {Place{0, 0}, Place{4, 12}, Place{15, 3}, Place{9, 8}, Place{15, 15}}) {
        SCOPED_TRACE(std::to_string(p.column) + ", " + std::to_string(p.rowFromSouth));
        // A hair inside, so the whole-cell rounding cannot step over the edge.
        const double inward = 1e-4;
        const double longitude = 10.0 + p.column / double(kSide - 1) + (p.column == kSide - 1 ? -inward : inward);
        const double latitude =
            40.0 + p.rowFromSouth / double(kSide - 1) + (p.rowFromSouth == kSide - 1 ? -inward : inward);
        const Vector3i c = cellAt(planet, longitude, latitude);
        // The ground keeps its slope through a sample: a hair off it the
        // height differs by up to the hair times the ridge's steepest slope.
        EXPECT_NEAR(planet.cellHeight(c.x, c.y, c.z, level - 2, 0.0), ridgeMetres(p.column, p.rowFromSouth), 0.5);
        // A coarser patch than the data is worth gets the planet's own relief.
        EXPECT_GT(std::fabs(planet.cellHeight(c.x, c.y, c.z, level - 3, 0.0) - ridgeMetres(p.column, p.rowFromSouth)),
                  0.01);
    }
    // Just west of the area the planet's own relief takes over again.
    const Vector3i west = cellAt(planet, 9.95, 40.2);
    EXPECT_GT(std::fabs(planet.cellHeight(west.x, west.y, west.z, level - 2, 0.0) - ridgeMetres(0, 3)), 1.0);

    // Colours from the area's picture, its south-west corner red and its
    // north-east corner white (the dither moves each channel a little).
    const Vector3i sw = cellAt(planet, 10.01, 40.01);
    const RGBA red = planet.cellColour(ridgeMetres(0, 0), sw.x, sw.y, sw.z);
    EXPECT_GT(red[0], 0.9f);
    EXPECT_LT(red[1], 0.1f);
    EXPECT_LT(red[2], 0.1f);
    const Vector3i ne = cellAt(planet, 10.99, 40.99);
    const RGBA white = planet.cellColour(ridgeMetres(15, 15), ne.x, ne.y, ne.z);
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_GT(white[ch], 0.9f) << ch;
}

} // namespace
