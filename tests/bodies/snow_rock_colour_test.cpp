// Snow and bare rock on Earth-type ground: by height against a snow line that
// falls towards the poles, and not on steep faces.
#include "bodies/BodyTestWorld.h"
#include "bodies/NyPlanet.h"
#include "support/MathConstants.h"
#include "terrain/TerrainArea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr double kRadius = 6378000.0;

Vector3i cellAt(NyPlanet& planet, double longitude, double latitude)
{
    const double l = longitude * M_PI / 180.0, p = latitude * M_PI / 180.0;
    const Vector3d d(std::cos(p) * std::sin(l), std::sin(p), std::cos(p) * std::cos(l));
    const Vector3d at = d * planet.radius;
    return planet.positionToCell(at.x, at.y, at.z).cell;
}

// A small area at 46 N, 10 E, samples 0.01 degrees (about 1 km) apart,
// either flat or rising 1 000 m per sample eastwards.
std::unique_ptr<TerrainArea> alpineArea(bool steep)
{
    auto area = std::make_unique<TerrainArea>();
    area->corners[0] = {10.0, 46.0};
    area->corners[1] = {10.0, 46.04};
    area->corners[2] = {10.04, 46.04};
    area->corners[3] = {10.04, 46.0};
    area->columns = area->rows = 5;
    area->floatSamples = true;
    EXPECT_TRUE(area->allocate());
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 5; ++r)
            area->setFromFloat(c, r, steep ? 2000.0 + 1000.0 * c : 4000.0);
    return area;
}

enum class Look { Unchanged, Snow, Rock };

Look lookOf(const RGBA& c, const RGBA& bare)
{
    if (c[0] > 0.85f && c[1] > 0.85f && c[2] > 0.85f)
        return Look::Snow;
    if (std::fabs(c[0] - c[2]) < 0.1f && c[0] > 0.3f && c[0] < 0.6f && std::fabs(c[0] - bare[0]) > 0.05f)
        return Look::Rock;
    return Look::Unchanged;
}

TEST(SnowAndRock, ByHeightLatitudeAndSlope)
{
    struct Case {
        double longitude, latitude, height;
        int area; // 0 none, 1 flat, 2 steep
        Look look;
        const char* what;
    } cases[] = {
        {10.02, 46.02, 4000.0, 1, Look::Snow, "Alps, high and flat"},
        {10.02, 46.02, 4000.0, 2, Look::Rock, "Alps, high but steep"},
        {10.0, 46.5, 800.0, 0, Look::Unchanged, "Alps, valley floor"},
        {10.0, 46.5, 2300.0, 0, Look::Rock, "Alps, above the trees, below the snow"},
        {86.9, 28.0, 4000.0, 0, Look::Unchanged, "Himalaya foothills at 4 000 m: snow lies higher there"},
        {86.9, 28.0, 7000.0, 0, Look::Snow, "Himalaya, high"},
        {-40.0, 75.0, 500.0, 0, Look::Snow, "polar ground"},
        {0.0, 0.0, 3000.0, 0, Look::Unchanged, "equator at 3 000 m"},
    };
    for (const Case& c : cases) {
        NyPlanet planet;
        planet.setShape(NyPlanet::Earth, kRadius, 8000.0, 0.0);
        if (c.area)
            planet.areas.push_back(alpineArea(c.area == 2));
        const Vector3i cell = cellAt(planet, c.longitude, c.latitude);
        const RGBA got = planet.cellColour(c.height, cell.x, cell.y, cell.z);
        // What the ground would be without snow and rock: the plain height table.
        NyPlanet table;
        table.setShape(NyPlanet::Earth, kRadius, 8000.0, 0.0);
        const RGBA plain = table.cellColour(c.height, 0, 0, table.faceResolution / 2);
        EXPECT_EQ(lookOf(got, plain), c.look) << c.what << ": " << got[0] << " " << got[1] << " " << got[2];
    }
}

TEST(SnowAndRock, OnlyOnEarthTypeLand)
{
    NyPlanet moon;
    moon.setShape(NyPlanet::Moon, kRadius, 8000.0, 0.0);
    NyPlanet earth;
    earth.setShape(NyPlanet::Earth, kRadius, 8000.0, 0.0);
    earth.hasWater = true;
    earth.waterColour = {0.1f, 0.2f, 0.3f};
    const Vector3i polar = cellAt(earth, 0.0, 80.0);
    const RGBA grey = moon.cellColour(500.0, polar.x, polar.y, polar.z);
    EXPECT_NEAR(grey[0], grey[2], 1e-6); // the Moon's own grey, not snow
    EXPECT_LT(grey[0], 0.6f);
    const RGBA sea = earth.cellColour(-200.0, polar.x, polar.y, polar.z);
    EXPECT_LT(sea[0], 0.2f); // polar sea stays sea
}

// The colour of Earth-type ground below 3 200 m (the height table's, then
// rock and snow, then the dither) as the formulas give it, from the angles of
// the cell's direction: the slope from the cosine of the latitude and the
// nearest samples of a W × H height picture (none: flat).
struct Formula {
    RGBA colour;
    double slope, longitude, latitude;
};

Formula formulaColour(const float* samples, int W, int H, const Vector3i& cell, double height)
{
    const auto smooth = [](double t) { return t * t * (3.0 - 2.0 * t); };
    const auto ramp = [&](double t) { return smooth(std::clamp(t, 0.0, 1.0)); };
    const double i = cell.x, j = cell.y, k = cell.z;
    const double lon = std::clamp(std::atan2(i, k) * 57.295779513082195, -180.0, 180.0);
    const double lat = std::clamp(90.0 - std::atan2(std::sqrt(i * i + k * k), j) * 57.295779513082195, -90.0, 90.0);
    double slope = 0.0;
    if (samples) {
        const double perDegreeNorth = kRadius * math::shortPi / 180.0;
        const double perDegreeEast = std::max(perDegreeNorth * std::cos(lat * math::shortPi / 180.0), 1e-6);
        const long long c = std::llround((lon + 180.0) / 360.0 * W);
        const long long r = std::clamp<long long>(std::llround((lat + 90.0) / 180.0 * H), 1, H - 2);
        const auto S = [&](long long column, long long row) {
            return static_cast<double>(samples[row * W + ((column % W) + W) % W]);
        };
        const double gx = (S(c + 1, r) - S(c - 1, r)) / (2.0 * 360.0 / W * perDegreeEast);
        const double gy = (S(c, r + 1) - S(c, r - 1)) / (2.0 * 180.0 / H * perDegreeNorth);
        slope = std::sqrt(gx * gx + gy * gy);
    }
    const double a = std::fabs(lat);
    const double snowLine = a < 30.0 ? 5500.0
        : a < 46.0                   ? 5500.0 - (a - 30.0) * (2900.0 / 16.0)
                                     : std::max(0.0, 2600.0 - (a - 46.0) * (2600.0 / 26.0));
    const double rockLine = snowLine - 500.0;
    const double rock = height <= rockLine - 300.0 ? 0.0 : ramp((height - (rockLine - 300.0)) / 600.0);
    const double snow = height > snowLine ? ramp((height - snowLine) / 500.0) * (1.0 - ramp((slope - 0.3) / 0.3)) : 0.0;
    const float b = static_cast<float>(height / (2.0 * 8000.0)) + 0.6f;
    RGBA want = {b, 0.6f * b, 0.0f, 1.0f};
    const float kRock[3] = {0.47f, 0.45f, 0.43f}, kSnow[3] = {0.96f, 0.97f, 0.99f};
    for (int ch = 0; ch < 3; ++ch) {
        const double ground = want[ch] + (kRock[ch] - want[ch]) * rock;
        want[ch] = static_cast<float>(ground + (kSnow[ch] - ground) * snow);
        want[ch] = static_cast<float>(std::clamp(want[ch] + (std::fmod(height, 16.0) - 8.0) / 256.0, 0.0, 0.9999));
    }
    return {want, slope, lon, lat};
}

// A height picture whose east-west steps make the slope near the poles gentle
// or steep by a fraction of a degree of latitude.
std::shared_ptr<float[]> polarSteps(int W, int H)
{
    std::shared_ptr<float[]> samples(new float[static_cast<std::size_t>(W * H)]);
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c)
            samples[r * W + c] = (c % 4 == 0) ? 0.0f : 3.0f * static_cast<float>(c * c) + 0.5f * static_cast<float>(r);
    return samples;
}

void expectNearColour(const RGBA& got, const RGBA& want, const std::string& what)
{
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_NEAR(got[ch], want[ch], 1e-6) << "channel " << ch << ", " << what;
}

// Near the poles the global height picture's east-west steps are short, and
// the same rise is gentle or steep by a fraction of a degree of latitude. The
// snow there follows the slope as its formula has it (the cosine of the
// latitude, the nearest samples), on both sides of the 0.3 where the rock
// starts to show through and right at it. The surface may work the formula
// out in another order (the cosine from the cell's direction, multiplications
// for divisions): the colours agree up to rounding.
TEST(SnowAndRock, FollowsTheSlopeFormulaNearThePoles)
{
    NyPlanet planet;
    planet.setShape(NyPlanet::Earth, kRadius, 8000.0, 0.0);
    constexpr int W = 16, H = 8;
    planet.heightfieldWidth = W;
    planet.heightfieldHeight = H;
    planet.heightfieldLevel = 30; // the relief gives heights; the picture only the slope
    planet.heightfieldSamples = polarSteps(W, H);

    const double height = 3000.0; // above every snow line north of 75 degrees
    int gentle = 0, steep = 0, between = 0;
    for (int n = 0; n < 3000; ++n) {
        // From a tenth of a degree off the pole to a hundred-thousandth.
        const double latitude = 90.0 - 0.1 * std::pow(1e-4, n / 2999.0), longitude = -180.0 + n * 0.37;
        const Vector3i cell = cellAt(planet, longitude, latitude);
        const Formula want = formulaColour(planet.heightfieldSamples.get(), W, H, cell, height);
        gentle += want.slope <= 0.3;
        steep += want.slope >= 0.6;
        between += want.slope > 0.3 && want.slope < 0.6;
        expectNearColour(planet.cellColour(height, cell.x, cell.y, cell.z), want.colour,
                         "longitude " + std::to_string(want.longitude) + ", latitude " + std::to_string(want.latitude) +
                             ", slope " + std::to_string(want.slope));
    }
    // The cases fall on every side of the threshold.
    EXPECT_GT(gentle, 100);
    EXPECT_GT(between, 20);
    EXPECT_GT(steep, 100);
}

// The cells where the ways of working out the slope part: on the polar axis
// (i = k = 0: no longitude, an infinite stretch east-west), a cell off it,
// the edges and corners of the cube faces, the equator, both hemispheres,
// and a planet without a height picture (flat everywhere). Each colour is the
// formula's up to rounding.
TEST(SnowAndRock, SlopeFormulaAtThePolesFaceEdgesAndWithoutAPicture)
{
    NyPlanet probe;
    probe.setShape(NyPlanet::Earth, kRadius, 8000.0, 0.0);
    const std::int32_t d = probe.faceResolution / 2;
    struct Case {
        const char* what;
        Vector3i cell;
        double height;
    } cases[] = {
        {"north pole", {0, d, 0}, 3000.0},
        {"south pole", {0, -d, 0}, 3000.0},
        {"one cell off the north pole", {1, d, 0}, 3000.0},
        {"one cell off the south pole, along k", {0, -d, -1}, 3000.0},
        {"polar face edge", {d, d, 5}, 2900.0},
        {"cube corner", {d, d, d}, 3100.0},
        {"cube corner, south", {-d, -d, d}, 3100.0},
        {"equatorial face edge", {d, 17, d}, 3100.0},
        {"equator", {d / 3, 0, d}, 3100.0},
        {"high on an equatorial face", {-d, d - 3, d / 2}, 2500.0},
        {"below the rock", {d / 2, d / 4, d}, 200.0},
    };
    constexpr int W = 16, H = 8;
    for (const bool withPicture : {true, false}) {
        NyPlanet planet;
        planet.setShape(NyPlanet::Earth, kRadius, 8000.0, 0.0);
        if (withPicture) {
            planet.heightfieldWidth = W;
            planet.heightfieldHeight = H;
            planet.heightfieldLevel = 30;
            planet.heightfieldSamples = polarSteps(W, H);
        }
        for (const Case& c : cases) {
            const Formula want = formulaColour(planet.heightfieldSamples.get(), W, H, c.cell, c.height);
            const RGBA got = planet.cellColour(c.height, c.cell.x, c.cell.y, c.cell.z);
            for (const float ch : got)
                EXPECT_TRUE(std::isfinite(ch)) << c.what;
            expectNearColour(got, want.colour, std::string(c.what) + (withPicture ? "" : ", no height picture"));
        }
    }
}

// A height picture of two rows has no row between two others. Its north-south
// slope is the step across its two rows (the row above the last used to be
// read), and decides the snow as any other slope.
TEST(SnowAndRock, TwoRowHeightPictureGivesTheSlopeAcrossItsRows)
{
    struct Case {
        const char* what;
        float step; // metres from the southern row to the northern
        bool snowy;
    };
    const Case cases[] = {{"flat", 0.0f, true}, {"a cliff between the rows", 5.0e6f, false}};
    for (const Case& c : cases) {
        NyPlanet planet;
        planet.setShape(NyPlanet::Earth, kRadius, 8000.0, 0.0);
        constexpr int W = 4, H = 2;
        planet.heightfieldWidth = W;
        planet.heightfieldHeight = H;
        planet.heightfieldLevel = 30;
        planet.heightfieldSamples =
            std::shared_ptr<float[]>(new float[W * H]{0, 0, 0, 0, c.step, c.step, c.step, c.step});
        for (const double latitude : {89.5, 60.0, 0.0, -60.0, -89.5}) {
            const Vector3i cell = cellAt(planet, 10.0, latitude);
            const RGBA colour = planet.cellColour(6000.0, cell.x, cell.y, cell.z);
            for (const float ch : colour)
                ASSERT_TRUE(std::isfinite(ch)) << c.what;
            const bool snowy = colour[2] > 0.9f;
            EXPECT_EQ(snowy, c.snowy) << c.what << " at latitude " << latitude;
        }
    }
}

} // namespace

// Where an area has a hole beside a point, the ground's slope there cannot be
// measured: it counts as flat, as where no data lies under the point at all,
// and the colour stays a colour (the hole once made it NaN) on every side of
// the hole and at every height around the snow line.
TEST(SnowAndRock, BesideAHoleTheSlopeCountsAsFlat)
{
    struct Hole {
        int column, row;
        const char* side;
    } holes[] = {{3, 2, "east"}, {1, 2, "west"}, {2, 3, "north"}, {2, 1, "south"}};
    NyPlanet flat;
    flat.setShape(NyPlanet::Earth, kRadius, 8000.0, 0.0);
    flat.areas.push_back(alpineArea(false));
    for (const Hole& hole : holes) {
        NyPlanet planet;
        planet.setShape(NyPlanet::Earth, kRadius, 8000.0, 0.0);
        planet.areas.push_back(alpineArea(false));
        planet.areas.back()->setFromFloat(hole.column, hole.row, TerrainArea::noData);
        const Vector3i cell = cellAt(planet, 10.02, 46.02);
        for (const double height : {2200.0, 2500.0, 2700.0, 3000.0, 4000.0}) {
            const RGBA got = planet.cellColour(height, cell.x, cell.y, cell.z);
            for (int ch = 0; ch < 4; ++ch)
                EXPECT_TRUE(std::isfinite(got[ch])) << hole.side << ", " << height << " m, channel " << ch;
            EXPECT_EQ(got, flat.cellColour(height, cell.x, cell.y, cell.z)) << hole.side << ", " << height << " m";
        }
    }
}
