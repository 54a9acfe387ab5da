// The planet's surface queries: cube-sphere cells, heights from areas, the
// height image and the procedural relief, and the colour of the ground.
#include "bodies/BodyTestWorld.h"
#include "scene/CatmullRom.h"
#include "support/MathConstants.h"
#include "support/CImage.h"
#include "terrain/TerrainArea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

namespace {

// A planet of 16 cells per face side (d = 8) unless told otherwise.
struct SurfaceFixture : ::testing::Test {
    NyPlanet planet;
    void SetUp() override { planet.setShape(NyPlanet::Moon, 12.0, 1000.0, 0.0); }
};

// A cell on the +Z face whose noise is exactly `value`, searched along i.
std::optional<Vector3i> cellWithNoise(const NyPlanet& p, double value, std::int32_t d)
{
    for (std::int32_t i = -100000; i < 100000; ++i)
        if (p.noise.noiseAt(i, 0, d) == value)
            return Vector3i(i, 0, d);
    return std::nullopt;
}

std::unique_ptr<TerrainArea> squareArea(double west, double east, double south, double north, int columns, int rows)
{
    auto area = std::make_unique<TerrainArea>();
    area->corners[0] = {west, south};
    area->corners[1] = {west, north};
    area->corners[2] = {east, north};
    area->corners[3] = {east, south};
    area->columns = columns;
    area->rows = rows;
    area->floatSamples = true;
    EXPECT_TRUE(area->allocate());
    return area;
}

ImagePtr rgbPicture(int width, int height, const std::vector<std::uint8_t>& rgb, GLenum format = GL_RGB)
{
    ImagePtr image(new CImage{});
    image->allocate(width, height, format);
    std::copy(rgb.begin(), rgb.end(), image->pixels);
    return image;
}

constexpr float kDither0 = -8.0f / 256.0f; // the dither at height 0

// A width × height height picture at level 12 whose n-th sample (rows from
// the south, west to east) is sample(n).
template <class Sample> void giveHeightPicture(NyPlanet& planet, int width, int height, Sample sample)
{
    auto* samples = new float[static_cast<std::size_t>(width) * static_cast<std::size_t>(height)];
    for (int n = 0; n < width * height; ++n)
        samples[n] = sample(n);
    planet.heightfieldWidth = width;
    planet.heightfieldHeight = height;
    planet.heightfieldLevel = 12;
    planet.heightfieldSamples = std::shared_ptr<float[]>(samples);
}

void expectColour(const RGBA& got, const RGBA& want, const std::string& what)
{
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_NEAR(got[ch], want[ch], 2e-6) << what << " channel " << ch;
}

} // namespace

TEST_F(SurfaceFixture, PositionToCellPicksTheFaceWithTiesToZThenX)
{
    ASSERT_EQ(planet.faceResolution, 16);
    struct Case {
        Vector3d p;
        int face;
        Vector3i cell;
    } cases[] = {
        {{0, 0, 5}, 0, {0, 0, 8}},         {{1, 1, 1}, 0, {8, 8, 8}}, // all tie: z wins
        {{-3, 0, 2}, 3, {-8, 0, 5}},       {{2, 0, -2}, 2, {8, 0, -8}}, // x and z tie: z wins
        {{3, 3, 0}, 1, {8, 8, 0}}, // x and y tie: x wins
        {{0, 7, -1}, 4, {0, 8, -1}},       {{0.5, -4, 1}, 5, {1, -8, 2}},
        {{-1, 0.5, 2}, 0, {-4, 2, 8}}, // truncation toward zero
        {{-1.9, -0.9, 2}, 0, {-7, -3, 8}}, {{3, 0.00001, 0}, 1, {8, 0, 0}},
        {{0, 0, 0}, 0, {0, 0, 8}}, // the centre has no direction
    };
    for (const Case& c : cases) {
        const SurfaceCell s = planet.positionToCell(c.p.x, c.p.y, c.p.z);
        EXPECT_EQ(s.face, c.face) << c.p.x << " " << c.p.y << " " << c.p.z;
        EXPECT_EQ(s.cell, c.cell) << c.p.x << " " << c.p.y << " " << c.p.z;
        EXPECT_DOUBLE_EQ(s.altitude, c.p.length() - 12.0);
    }
}

TEST_F(SurfaceFixture, CellToPositionAndNormalPointAlongTheCell)
{
    EXPECT_EQ(planet.cellToPosition(0, 0, 8, 0, 0.0), Vector3d(0.0, 0.0, 12.0));
    EXPECT_EQ(planet.cellToPosition(0, -8, 0, 2, 3.0), Vector3d(0.0, -15.0, 0.0)) << "the face is not used";
    const Vector3d p = planet.cellToPosition(8, 8, 8, 0, -2.0);
    EXPECT_NEAR(p.length(), 10.0, 1e-12);
    EXPECT_NEAR(p.x, p.y, 1e-12);
    const Vector3d n = planet.cellNormal(3, -4, 8, 0);
    EXPECT_NEAR(n.length(), 1.0, 1e-15);
    EXPECT_NEAR(n.y / n.x, -4.0 / 3.0, 1e-12);

    // Round trip: the cell of a point lies in the point's direction.
    NyPlanet big;
    big.setShape(NyPlanet::Earth, 6370000.0, 8000.0, 0.0);
    const Vector3d points[] = {{1e6, 2e6, 6e6}, {-6.3e6, 1, 5}, {3e6, -5e6, -2e6}};
    for (const Vector3d& q : points) {
        const SurfaceCell s = big.positionToCell(q.x, q.y, q.z);
        const Vector3d back = big.cellToPosition(s.cell.x, s.cell.y, s.cell.z, s.face, s.altitude);
        EXPECT_NEAR((back - q).length(), 0.0, 3.0) << "within a few cells";
    }
}

TEST_F(SurfaceFixture, ProceduralReliefHalvesPerLevel)
{
    ASSERT_EQ(planet.reliefLevel, 13);
    const auto cell = cellWithNoise(planet, 0.5, 8);
    ASSERT_TRUE(cell);
    // 0.5 × (0.25 × 1000 + 0.5 × |0|) × 0.5^(13 − 12)
    EXPECT_EQ(planet.cellHeight(cell->x, cell->y, cell->z, 12, 0.0), 62.5);
    EXPECT_EQ(planet.cellHeight(cell->x, cell->y, cell->z, 11, 0.0), 31.25);
    EXPECT_EQ(planet.cellHeight(cell->x, cell->y, cell->z, 13, 0.0), 125.0);
    // The base height scales the amplitude and is added.
    EXPECT_EQ(planet.cellHeight(cell->x, cell->y, cell->z, 12, -100.0), -100.0 + 0.5 * (250.0 + 50.0) * 0.5);
    // The same cell always gives the same height.
    EXPECT_EQ(planet.cellHeight(cell->x, cell->y, cell->z, 12, 0.0), 62.5);
}

TEST_F(SurfaceFixture, SeaRuleKeepsPointsOnTheirSideOfSeaLevel)
{
    const auto cell = cellWithNoise(planet, -0.5, 8);
    ASSERT_TRUE(cell);
    const auto height = [&](int level, double base) {
        return planet.cellHeight(cell->x, cell->y, cell->z, level, base);
    };
    // δ = −0.5 × (250 + 5) = −127.5 at level 13.
    const double delta13 = -0.5 * (250.0 + 5.0);
    struct Case {
        bool water;
        int level;
        double base;
        double expected;
        const char* why;
    } cases[] = {
        {true, 13, 10.0, 10.0 - delta13, "would cross sea level: mirrored"},
        {true, 14, 10.0, 10.0 - 2 * delta13, "finer levels too"},
        {true, 12, 10.0, 10.0 + delta13 / 2, "coarse levels may cross"},
        {false, 13, 10.0, 10.0 + delta13, "no sea, no rule"},
        {true, 13, 0.0, delta13 * 250.0 / 255.0, "from sea level itself"},
        {true, 13, 500.0, 500.0 - 0.5 * (250.0 + 250.0), "stays above"},
    };
    for (const Case& c : cases) {
        planet.hasWater = c.water;
        EXPECT_DOUBLE_EQ(height(c.level, c.base), c.expected) << c.why;
    }
}

TEST_F(SurfaceFixture, HeightImageSampledByLongitudeAndLatitude)
{
    // 4 × 2 samples, bottom row first; from level 5 on.
    planet.heightfieldWidth = 4;
    planet.heightfieldHeight = 2;
    planet.heightfieldLevel = 5;
    planet.heightfieldSamples = std::shared_ptr<float[]>(new float[8]{0, 1, 2, 3, 10, 11, 12, 13});
    // Longitude 0 (+Z) is column 2, longitude 90° (+X) column 3, −90° column 1;
    // the equator is row 1.
    EXPECT_NEAR(planet.cellHeight(0, 0, 8, 5, 0.0), 12.0, 1e-9);
    EXPECT_NEAR(planet.cellHeight(8, 0, 0, 6, 0.0), 13.0, 1e-9);
    EXPECT_NEAR(planet.cellHeight(-8, 0, 0, 6, 0.0), 11.0, 1e-9);
    // Half-way between two columns the Catmull-Rom weights are −1/16, 9/16,
    // 9/16, −1/16 of columns 1, 2, 3 and (wrapped) 0.
    EXPECT_NEAR(planet.cellHeight(8, 0, 8, 9, 0.0), 12.75, 1e-9);
    // The poles take their own edge row, not the other pole's.
    EXPECT_NEAR(planet.cellHeight(0, 8, 0, 9, 0.0), 12.0, 1e-9);
    EXPECT_NEAR(planet.cellHeight(0, -8, 0, 9, 0.0), 2.0, 1e-9);
    // The relief level counts too: the image answers from the lower of the two.
    planet.heightfieldLevel = 20;
    EXPECT_NEAR(planet.cellHeight(0, 0, 8, 13, 0.0), 12.0, 1e-9);
    // Below both: procedural relief.
    const double procedural = planet.cellHeight(0, 0, 8, 12, 0.0);
    EXPECT_DOUBLE_EQ(procedural, planet.noise.noiseAt(0, 0, 8) * 250.0 * 0.5);
}

// Between samples the global height picture follows a slope without steps:
// on a ramp the height is the ramp's own value anywhere between two samples
// (smoothstep weights flattened it at every sample, a terrace per sample).
TEST_F(SurfaceFixture, HeightImageFollowsTheSlopeBetweenSamples)
{
    constexpr int W = 16, H = 8;
    planet.heightfieldWidth = W;
    planet.heightfieldHeight = H;
    planet.heightfieldLevel = 5;
    // Height 100 m per column away from column 8, the same on every row.
    auto* ramp = new float[W * H];
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c)
            ramp[r * W + c] = 100.0f * (c - 8);
    planet.heightfieldSamples = std::shared_ptr<float[]>(ramp);
    constexpr double kTwoPi = 6.283185307179586;
    for (double u : {5.0, 5.25, 5.5, 6.8, 9.1, 10.75}) {
        // On the equator, at the longitude of column u (integer cells, so u as the grid sees it).
        const double angle = u * kTwoPi / W - 3.141592653589793;
        const auto i = static_cast<std::int32_t>(std::lround(std::sin(angle) * 1e8));
        const auto k = static_cast<std::int32_t>(std::lround(std::cos(angle) * 1e8));
        const double exact = (std::atan2(double(i), double(k)) + 3.1415926535898) * W * 0.15915494309189498;
        EXPECT_NEAR(planet.cellHeight(i, 0, k, 9, 0.0), 100.0 * (exact - 8.0), 1e-4) << "column " << u;
    }
}

TEST(PlanetAreas, AreasGiveHeightsWhereTheyAreFineEnough)
{
    NyPlanet planet;
    planet.setShape(NyPlanet::Moon, 6370000.0, 1000.0, 0.0);
    ASSERT_EQ(planet.reliefLevel, 13);
    const std::int32_t d = planet.faceResolution / 2;

    // A 3 × 3 grid over 10°W … 10°E, 10°S … 10°N: samples every 10°.
    auto area = squareArea(-10, 10, -10, 10, 3, 3);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            area->setFromFloat(c, r, 100.0 * c + r);
    area->level = 8;
    planet.areas.push_back(std::move(area));

    // (0, 0, d) is longitude 0, latitude 0: sample (1, 1); from level 8 − 2 on.
    EXPECT_NEAR(planet.cellHeight(0, 0, d, 6, 0.0), 101.0, 1e-9);
    // Longitude 5°: half-way to the next column; an even slope stays even.
    const auto east5 = static_cast<std::int32_t>(std::lround(d * std::tan(5.0 / 57.295779513082195)));
    EXPECT_NEAR(planet.cellHeight(east5, 0, d, 6, 0.0), 151.0, 0.01);
    // Latitude 45° is outside: the relief answers.
    EXPECT_DOUBLE_EQ(planet.cellHeight(0, d, d, 6, 0.0),
                     planet.noise.noiseAt(0, d, d) * 250.0 * std::ldexp(1.0, 6 - 13));

    // Too coarse a level passes the area over, and the relief that stands in
    // keeps its points on their side of sea level at every level.
    std::optional<std::int32_t> inside;
    for (std::int32_t i = 0; i < d / 8 && !inside; ++i)
        if (planet.noise.noiseAt(i, 0, d) == -0.5)
            inside = i;
    ASSERT_TRUE(inside);
    const double delta = -0.5 * (250.0 + 0.1) * std::ldexp(1.0, 5 - 13);
    ASSERT_LT(0.2 + delta, 0.0);
    planet.hasWater = true;
    EXPECT_DOUBLE_EQ(planet.cellHeight(*inside, 0, d, 5, 0.2), 0.2 - delta);
    planet.hasWater = false;
    EXPECT_DOUBLE_EQ(planet.cellHeight(*inside, 0, d, 5, 0.2), 0.2 + delta);

    // Areas are searched in order: a later one that also covers the cell is
    // asked only when the first is too fine for the level.
    auto second = squareArea(-20, 20, -20, 20, 2, 2);
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 2; ++r)
            second->setFromFloat(c, r, -5.0);
    second->level = 0;
    planet.areas.push_back(std::move(second));
    EXPECT_NEAR(planet.cellHeight(0, 0, d, 6, 0.0), 101.0, 1e-9);
    EXPECT_NEAR(planet.cellHeight(0, 0, d, 4, 0.0), -5.0, 1e-9);
}

TEST_F(SurfaceFixture, LayersAskTheirPlanetOrHaveNoGround)
{
    planet.hasWater = true;
    auto sea = std::make_unique<NyPlanet>();
    sea->setShape(NyPlanet::SeaLayer, 12.0, 1000.0, 0.0);
    sea->setParent(&planet);
    sea->noise.initNoise(3, 99); // its own noise must not be used
    for (int level : {4, 12, 13})
        EXPECT_EQ(sea->cellHeight(3, -2, 8, level, 7.0), planet.cellHeight(3, -2, 8, level, 7.0));

    NyPlanet clouds;
    clouds.setShape(NyPlanet::Clouds, 12.0, 1000.0, 0.0);
    EXPECT_EQ(clouds.cellHeight(3, -2, 8, 4, 7.0), 0.0);
}

TEST_F(SurfaceFixture, ColoursByKindHeightAndDither)
{
    const double R = 1000.0; // relief height: r = h / 2000
    struct Case {
        int type;
        bool water;
        double height;
        RGBA colour;
        const char* what;
    } cases[] = {
        {NyPlanet::Moon, false, 0.0, {0.5f + kDither0, 0.5f + kDither0, 0.5f + kDither0, 1}, "moon at sea level"},
        {NyPlanet::Moon,
         false,
         3.0,
         {float((3 / (2 * R) + 1) / 2 - 5 / 256.0), float((3 / (2 * R) + 1) / 2 - 5 / 256.0),
          float((3 / (2 * R) + 1) / 2 - 5 / 256.0), 1},
         "moon slightly higher, dither −5/256"},
        {NyPlanet::Moon,
         false,
         -3.0,
         {float((1 - 3 / (2 * R)) / 2 - 11 / 256.0), float((1 - 3 / (2 * R)) / 2 - 11 / 256.0),
          float((1 - 3 / (2 * R)) / 2 - 11 / 256.0), 1},
         "the dither keeps the sign of the height"},
        {NyPlanet::Earth, true, -2 * R, {0, 0, 0, 1}, "deep sea is black"},
        {NyPlanet::Earth, true, -R, {0.05f, 0.1f, 0.15f, 1}, "half depth: half the sea colour, no dither"},
        {NyPlanet::SeaLayer, true, 400.0, {0.12f, 0.24f, 0.36f, 1}, "a sea layer is sea at any height"},
        {NyPlanet::Earth, false, 1000.0, {0.9999f, 0.9999f, 0.9999f, 1}, "snow, limited below 1"},
        {NyPlanet::Earth, false, 500.0, {1.0f - 4 / 256.0f, 0.8f - 4 / 256.0f, 0.5f - 4 / 256.0f, 1}, "r = 0.25"},
        {NyPlanet::Earth, false, 200.0, {0.7f, 0.42f, 0.0f, 1}, "r = 0.1, no dither at 200 m"},
        {NyPlanet::Earth,
         false,
         -400.0,
         {0.8f + kDither0, 0.64f + kDither0, 0.48f + kDither0, 1},
         "dry land below sea level"},
        {NyPlanet::Mars, false, 0.0, {0.75f + kDither0, 0.4f + kDither0, 0.2f + kDither0, 1}, "mars"},
        {NyPlanet::Gas, false, 0.0, {1.0f + kDither0, 0.8f + kDither0, 0.3f + kDither0, 1}, "gas"},
        {NyPlanet::Sun, false, 2000.0, {1.0f + kDither0, 0.9999f, 0.3f + kDither0, 1}, "sun, r = 1"},
    };
    for (const Case& c : cases) {
        NyPlanet p;
        p.setShape(c.type, 12.0, R, 0.0);
        p.hasWater = c.water;
        p.waterColour = {0.1f, 0.2f, 0.3f};
        expectColour(p.cellColour(c.height, 0, 0, 8), c.colour, c.what);
    }
}

TEST_F(SurfaceFixture, WithoutReliefTheGroundIsAtItsReferenceColour)
{
    planet.setShape(NyPlanet::Moon, 12.0, 0.0, 0.0);
    expectColour(planet.cellColour(0.0, 0, 0, 8), {0.5f + kDither0, 0.5f + kDither0, 0.5f + kDither0, 1}, "flat moon");
    expectColour(planet.cellColour(20.0, 0, 0, 8), {0.9999f, 0.9999f, 0.9999f, 1}, "above a flat moon");
}

TEST_F(SurfaceFixture, ColourPictureRowsCountFromTheBottom)
{
    // 4 × 2 RGB: bottom row dark, top row bright, columns distinct.
    planet.colourImage =
        rgbPicture(4, 2, {0, 0, 0, 10, 0, 0, 20, 0, 0, 30, 0, 0, 0, 255, 0, 40, 255, 0, 80, 255, 0, 120, 255, 0});
    planet.colourImage->keepPixels = true;
    // Longitude 0, equator: column 2, row 1 (the top row of two).
    expectColour(planet.cellColour(0.0, 0, 0, 8), {80 / 255.0f + kDither0, 1.0f + kDither0, 0.0f, 1.0f}, "centre");
    // Longitude −90°: column 1.
    expectColour(planet.cellColour(0.0, -8, 0, 0), {40 / 255.0f + kDither0, 1.0f + kDither0, 0.0f, 1.0f}, "west");

    // A cloud layer with a picture without alpha: white, alpha from red.
    NyPlanet clouds;
    clouds.setShape(NyPlanet::Clouds, 12.0, 1000.0, 0.0);
    clouds.colourImage = rgbPicture(4, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 204, 9, 9, 0, 0, 0});
    expectColour(clouds.cellColour(0.0, 0, 0, 8), {1 + kDither0, 1 + kDither0, 1 + kDither0, 0.8f}, "clouds");

    // With alpha in the picture, the picture's alpha.
    NyPlanet rgba;
    rgba.setShape(NyPlanet::Moon, 12.0, 1000.0, 0.0);
    std::vector<std::uint8_t> texels(4 * 2 * 4, 0);
    texels[(1 * 4 + 2) * 4 + 3] = 51;
    rgba.colourImage = rgbPicture(4, 2, texels, GL_RGBA);
    EXPECT_NEAR(rgba.cellColour(0.0, 0, 0, 8)[3], 0.2f, 1e-6);

    // Under the sea, the sea colour wins over the picture.
    planet.hasWater = true;
    planet.waterColour = {0.2f, 0.4f, 0.6f};
    expectColour(planet.cellColour(-1000.0, 0, 0, 8), {0.1f, 0.2f, 0.3f, 1.0f}, "sea over picture");
}

// Every picture format blends the four texels around a point the same way:
// grey (with or without alpha) fills red, green and blue, and only a picture
// with four channels gives the colour its alpha.
TEST_F(SurfaceFixture, EveryPictureFormatBlendsItsFourTexels)
{
    struct Format {
        GLenum format;
        int channels;
    };
    const Format formats[] = {{GL_LUMINANCE, 1}, {GL_LUMINANCE_ALPHA, 2}, {GL_RGB, 3}, {GL_RGBA, 4}};
    constexpr int W = 5, H = 3;
    // A cell between texel centres in both directions, away from the seam.
    const std::int32_t d = planet.faceResolution / 2;
    const Vector3i cell(d / 3, d / 5, d);
    const double u = (std::atan2(double(cell.x), double(cell.z)) + math::shortPi) * W * 0.15915494309189498;
    const double v =
        (1.0 - std::atan2(std::hypot(double(cell.x), double(cell.z)), double(cell.y)) * 0.31830988618378997) * H;
    const auto c0 = static_cast<long long>(std::floor(u)), r0 = static_cast<long long>(std::floor(v));
    ASSERT_GT(u - c0, 0.1);
    ASSERT_GT(v - r0, 0.1);
    const auto smooth = [](double t) { return t * t * (3.0 - 2.0 * t); };
    const double sc = smooth(u - c0), sr = smooth(v - r0);
    const double w[4] = {(1 - sc) * (1 - sr), sc * (1 - sr), (1 - sc) * sr, sc * sr};
    const long long cs[4] = {c0, (c0 + 1) % W, c0, (c0 + 1) % W}, rs[4] = {r0, r0, (r0 + 1) % H, (r0 + 1) % H};
    for (const Format& f : formats) {
        std::vector<std::uint8_t> texels(W * H * f.channels);
        for (std::size_t n = 0; n < texels.size(); ++n)
            texels[n] = static_cast<std::uint8_t>((n * 97 + 13) % 256);
        planet.colourImage = rgbPicture(W, H, texels, f.format);
        const auto blend = [&](int channel) {
            double sum = 0.0;
            for (int n = 0; n < 4; ++n)
                sum += w[n] * texels[(rs[n] * W + cs[n]) * f.channels + channel];
            return static_cast<float>(sum / 255.0);
        };
        RGBA want{};
        for (int ch = 0; ch < 3; ++ch)
            want[ch] = static_cast<float>(std::clamp(blend(f.channels >= 3 ? ch : 0) + (-8.0 / 256.0), 0.0, 0.9999));
        want[3] = f.channels == 4 ? blend(3) : 1.0f;
        EXPECT_EQ(planet.cellColour(0.0, cell.x, cell.y, cell.z), want) << f.channels << " channels";
    }
}

TEST_F(SurfaceFixture, AreaPicturesComeBeforeThePlanetsPicture)
{
    planet.colourImage = rgbPicture(1, 1, {255, 255, 255});
    auto area = squareArea(-10, 10, -10, 10, 2, 2);
    // 3 × 3 RGB picture over the area; its centre texel is (90, 60, 30).
    std::vector<std::uint8_t> rgb(27, 0);
    rgb[(1 * 3 + 1) * 3 + 0] = 90;
    rgb[(1 * 3 + 1) * 3 + 1] = 60;
    rgb[(1 * 3 + 1) * 3 + 2] = 30;
    area->picture = rgbPicture(3, 3, rgb);
    planet.areas.push_back(std::move(area));
    expectColour(planet.cellColour(0.0, 0, 0, 8),
                 {90 / 255.0f + kDither0, 60 / 255.0f + kDither0, 30 / 255.0f + kDither0, 1}, "inside the area");
    // Outside every area the planet's own picture is used.
    expectColour(planet.cellColour(0.0, 8, 0, 0), {1 + kDither0, 1 + kDither0, 1 + kDither0, 1}, "outside");
}

// Patches are built on several threads, and a new vertex asks its height and
// then its colour at the same cell: whatever a thread asked before (another
// cell, the same cell, a cell that differs in one coordinate only), every
// answer is the one a thread that never asked anything gets.
TEST(PlanetSurfaceQueries, AnswersDoNotDependOnWhatWasAskedBefore)
{
    NyPlanet planet;
    planet.setShape(NyPlanet::Earth, 6378000.0, 8000.0, 0.0);
    planet.hasWater = true;
    const std::int32_t d = planet.faceResolution / 2;
    // A height picture rising from west to east and a colour picture, so that
    // the snow line, the slope and both pictures come into play; an area with
    // heights and a picture of its own around longitude 0, latitude 0.
    constexpr int W = 16;
    giveHeightPicture(planet, W, 8, [](int n) { return 600.0f * (n % W) - 1500.0f + 100.0f * (n / W); });
    planet.colourImage = rgbPicture(
        4, 2, {10, 90, 20, 30, 120, 40, 50, 60, 70, 200, 20, 20, 0, 80, 0, 90, 90, 90, 40, 160, 60, 220, 200, 180});
    auto area = squareArea(-2, 2, -2, 2, 3, 3);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            area->setFromFloat(c, r, 300.0 * c + 50.0 * r + 10.0);
    area->level = 14;
    area->picture = rgbPicture(2, 2, {200, 10, 10, 10, 200, 10, 10, 10, 200, 120, 120, 120});
    planet.areas.push_back(std::move(area));

    struct Query {
        Vector3i cell;
        std::int32_t level;
        double base;
    };
    const std::int32_t e = d / 100; // about half a degree
    const std::vector<Query> queries = {
        {{0, 0, d}, 14, 0.0}, // in the area
        {{e, 0, d}, 14, 0.0}, // beside it in i only
        {{e, 0, -d}, 14, 0.0}, // the opposite side: k only differs
        {{e, e, -d}, 14, 0.0}, // and then j only
        {{d, d / 2, d / 3}, 13, 0.0}, // the height picture
        {{d, d / 2, -d / 3}, 13, 0.0}, // k only
        {{-d, d / 2, -d / 3}, 13, 0.0}, // i only
        {{d / 5, d, -d / 2}, 13, 0.0}, // high latitude: snow low down
        {{d / 5, -d, -d / 2}, 13, 0.0}, // j only
        {{e, 0, d}, 5, 900.0}, // the relief below the picture's level
        {{-d, -d / 7, d / 9}, 8, -400.0} // under the sea
    };
    struct Answer {
        double height;
        RGBA colour, ground;
    };
    const auto ask = [&planet](const Query& q) {
        const Vector3i& c = q.cell;
        Answer a;
        a.height = planet.cellHeight(c.x, c.y, c.z, q.level, q.base);
        a.colour = planet.cellColour(a.height, c.x, c.y, c.z);
        a.ground = planet.groundColour(a.height, c.x, c.y, c.z);
        return a;
    };
    // Each first asked on a thread of its own.
    std::vector<Answer> fresh;
    for (const Query& q : queries) {
        Answer a{};
        std::thread([&] { a = ask(q); }).join();
        fresh.push_back(a);
    }
    const auto expectSame = [&](std::size_t n, const Answer& got, const char* order) {
        EXPECT_EQ(std::memcmp(&got.height, &fresh[n].height, sizeof got.height), 0) << order << ", query " << n;
        EXPECT_EQ(got.colour, fresh[n].colour) << order << ", query " << n;
        EXPECT_EQ(got.ground, fresh[n].ground) << order << ", query " << n;
    };
    for (std::size_t n = 0; n < queries.size(); ++n)
        expectSame(n, ask(queries[n]), "in order");
    for (std::size_t n = queries.size(); n-- > 0;)
        expectSame(n, ask(queries[n]), "backwards");
    // The colours first, each after the height of the query before.
    for (std::size_t n = 0; n < queries.size(); ++n) {
        const Vector3i& c = queries[n].cell;
        const Query& before = queries[(n + 1) % queries.size()];
        (void)planet.cellHeight(before.cell.x, before.cell.y, before.cell.z, before.level, before.base);
        const RGBA colour = planet.cellColour(fresh[n].height, c.x, c.y, c.z);
        EXPECT_EQ(colour, fresh[n].colour) << "colour first, query " << n;
    }
    // Some of the answers must come from each source for the test to mean anything.
    EXPECT_NE(fresh[0].height, fresh[4].height);
    EXPECT_NE(fresh[7].colour, fresh[4].colour);

    // Many cells in a row, as patches ask them: columns 2^n apart on the
    // faces around the equator (where the angle around the axis is shared
    // down a column) and on a polar face, rows interleaved. Each answer is
    // the one a thread asking nothing else gets.
    std::vector<Query> grid;
    for (const std::int32_t step : {1, 64, 1 << 12})
        for (std::int32_t row = 0; row < 3; ++row)
            for (std::int32_t column = -20; column <= 20; ++column) {
                grid.push_back({{column * step, row * step + d / 3, d}, 13, 0.0});
                grid.push_back({{-d, row * step - d / 4, column * step + d / 5}, 13, 0.0});
                grid.push_back({{column * step + d / 7, d, row * step - d / 2}, 13, 0.0});
            }
    std::vector<Answer> alone(grid.size());
    std::thread([&] {
        for (std::size_t n = 0; n < grid.size(); ++n) {
            Answer a{};
            std::thread([&] { a = ask(grid[n]); }).join();
            alone[n] = a;
        }
    }).join();
    for (std::size_t n = 0; n < grid.size(); ++n) {
        const Answer got = ask(grid[n]);
        EXPECT_EQ(std::memcmp(&got.height, &alone[n].height, sizeof got.height), 0) << "grid query " << n;
        EXPECT_EQ(got.colour, alone[n].colour) << "grid query " << n;
        EXPECT_EQ(got.ground, alone[n].ground) << "grid query " << n;
    }
}

// A patch asks the heights and colours of its new cells in one batch, which
// shares the height picture's samples and slope differences between cells in
// the same texels. Each answer is the single query's, bit for bit: across the
// wrap column at ±180°, at the clamped top and bottom rows, with more texels
// in turn than the batch keeps, over the sea, for a sea layer and with more
// cells than a patch has.
TEST(PlanetSurfaceQueries, BatchesAnswerAsTheSingleQueries)
{
    NyPlanet planet;
    planet.setShape(NyPlanet::Earth, 6378000.0, 8000.0, 0.0);
    planet.hasWater = true;
    const std::int32_t d = planet.faceResolution / 2;
    // Heights that rise and fall from texel to texel, high enough for snow.
    giveHeightPicture(planet, 16, 8, [](int n) { return static_cast<float>((n * 37) % 23) * 400.0f - 1200.0f; });
    planet.colourImage = rgbPicture(2, 2, {10, 90, 20, 200, 120, 40, 50, 60, 70, 90, 200, 20});
    auto sea = std::make_unique<NyPlanet>();
    sea->setShape(NyPlanet::SeaLayer, 6378000.0, 8000.0, 0.0);
    sea->setParent(&planet);
    sea->hasWater = true;

    // Runs of neighbouring cells (as a patch's) at places that matter.
    const std::int32_t step = d / 64; // about a degree
    std::vector<Vector3i> wrap, poles, turns, many;
    for (std::int32_t i = -6; i <= 6; ++i)
        for (std::int32_t j = -1; j <= 1; ++j)
            wrap.push_back({i * step / 8, j * step + d / 9, -d}); // longitude ±180°
    for (std::int32_t i = -3; i <= 3; ++i)
        for (std::int32_t k = -3; k <= 3; ++k) {
            poles.push_back({i * step, d, k * step}); // the top row
            poles.push_back({i * step, -d, k * step}); // the bottom row
        }
    // Seven texels in turn, each asked again before the others come back.
    for (int round = 0; round < 3; ++round)
        for (std::int32_t t = 0; t < 7; ++t)
            for (std::int32_t c = 0; c < 2; ++c)
                turns.push_back({d, (t - 3) * 8 * step + c, (t - 3) * 9 * step + round});
    for (int n = 0; n < 200; ++n)
        many.push_back({d / 3 + (n % 9) * step / 4, (n / 9) * step / 4 - d / 5, d});

    struct Case {
        const char* what;
        const NyPlanet* body;
        const std::vector<Vector3i>& cells;
        std::int32_t level;
        bool ground;
        bool heightsGiven;
        bool snow; // whether some of the cells lie under snow (the slope asked)
    };
    const Case cases[] = {
        {"wrap column, height picture", &planet, wrap, 13, false, false, true},
        {"wrap column, relief, ground colours", &planet, wrap, 5, true, false, true},
        {"poles, height picture", &planet, poles, 13, false, false, true},
        {"poles, colours of given heights", &planet, poles, 13, false, true, true},
        {"texels in turn", &planet, turns, 13, false, false, false},
        {"texels in turn, ground colours of given heights", &planet, turns, 13, true, true, true},
        {"more cells than a patch", &planet, many, 13, false, false, false},
        {"sea layer", sea.get(), turns, 13, false, false, false},
    };
    for (const Case& c : cases) {
        const auto count = c.cells.size();
        std::vector<double> bases(count), heights(count);
        for (std::size_t n = 0; n < count; ++n) {
            bases[n] = static_cast<double>(n % 13) * 650.0 - 900.0;
            heights[n] = c.heightsGiven ? static_cast<double>(n % 17) * 500.0 - 700.0 : -1.0;
        }
        std::vector<RGBA> colours(count);
        c.body->cellSurfaces(c.cells.data(), static_cast<int>(count), c.level, c.heightsGiven ? nullptr : bases.data(),
                             c.ground, heights.data(), colours.data());
        int snowy = 0;
        for (std::size_t n = 0; n < count; ++n) {
            const Vector3i& cell = c.cells[n];
            const double height =
                c.heightsGiven ? heights[n] : c.body->cellHeight(cell.x, cell.y, cell.z, c.level, bases[n]);
            const RGBA colour = c.ground ? c.body->groundColour(height, cell.x, cell.y, cell.z)
                                         : c.body->cellColour(height, cell.x, cell.y, cell.z);
            EXPECT_EQ(std::memcmp(&heights[n], &height, sizeof height), 0) << c.what << ", cell " << n;
            EXPECT_EQ(colours[n], colour) << c.what << ", cell " << n;
            snowy += colour[0] > 0.9f && colour[2] > 0.9f;
        }
        if (c.snow)
            EXPECT_GT(snowy, 0) << c.what;
    }
}

// The global pictures read as they always did, bit for bit, wherever the
// cell lies: across the seam at longitude ±180°, at the poles, on every cube
// face and at pictures whose sides are no powers of two. The expected values
// come straight from the formulas (library floor and rounding, wrapped
// indices by remainder).
TEST(PlanetSurfaceQueries, GlobalPicturesAreReadAsTheirFormulasSay)
{
    NyPlanet planet;
    planet.setShape(NyPlanet::Moon, 1737400.0, 9000.0, 0.0);
    const std::int32_t d = planet.faceResolution / 2;
    constexpr int W = 7, H = 5;
    giveHeightPicture(planet, W, H, [](int n) { return static_cast<float>((n * 7919) % 1000) - 400.25f; });
    const float* samples = planet.heightfieldSamples.get();
    constexpr int PW = 5, PH = 3;
    std::vector<std::uint8_t> rgb(PW * PH * 3);
    for (std::size_t n = 0; n < rgb.size(); ++n)
        rgb[n] = static_cast<std::uint8_t>((n * 53) % 256);
    planet.colourImage = rgbPicture(PW, PH, rgb);

    const auto wrap = [](long long n, int size) {
        const long long m = n % size;
        return static_cast<std::size_t>(m < 0 ? m + size : m);
    };
    const auto column = [](double i, double k, int width) {
        return (std::atan2(i, k) + math::shortPi) * width * 0.15915494309189498;
    };
    const auto row = [](double i, double j, double k, int height) {
        return (1.0 - std::atan2(std::sqrt(i * i + k * k), j) * 0.31830988618378997) * height;
    };
    const auto expectedHeight = [&](double i, double j, double k) {
        return catmull_rom::at(column(i, k, W), row(i, j, k, H), [&](long long c, long long r) {
            return static_cast<double>(samples[std::clamp<long long>(r, 0, H - 1) * W + wrap(c, W)]);
        });
    };
    // The picture's four texels around the point with smoothstep weights, then
    // the dither of height 0.
    const auto expectedColour = [&](double i, double j, double k) {
        const double u = column(i, k, PW), v = row(i, j, k, PH);
        const long long c0 = static_cast<long long>(std::floor(u)), r0 = static_cast<long long>(std::floor(v));
        const auto smooth = [](double t) { return t * t * (3.0 - 2.0 * t); };
        const double sc = smooth(u - c0), sr = smooth(v - r0);
        const double w[4] = {(1 - sc) * (1 - sr), sc * (1 - sr), (1 - sc) * sr, sc * sr};
        const long long cs[4] = {c0, c0 + 1, c0, c0 + 1}, rs[4] = {r0, r0, r0 + 1, r0 + 1};
        RGBA out{};
        for (int ch = 0; ch < 3; ++ch) {
            double sum = 0.0;
            for (int n = 0; n < 4; ++n)
                sum += w[n] * rgb[(wrap(rs[n], PH) * PW + wrap(cs[n], PW)) * 3 + ch];
            out[ch] = static_cast<float>(std::clamp(static_cast<float>(sum / 255.0) + (-8.0 / 256.0), 0.0, 0.9999));
        }
        out[3] = 1.0f;
        return out;
    };

    std::vector<Vector3i> cells = {{0, d, 0}, {0, -d, 0}, {1, d, 0}, {-1, -d, 1}, {0, 0, -d}, {1, 0, -d}, {-1, 0, -d}};
    // A spiral over the sphere: every face, the seam approached from both sides.
    for (int n = 0; n < 400; ++n) {
        const double z = 1.0 - (n + 0.5) / 200.0;
        const double ring = std::sqrt(1.0 - z * z), angle = n * 2.399963229728653;
        const Vector3d p = Vector3d(ring * std::cos(angle), z, ring * std::sin(angle)) * planet.radius;
        cells.push_back(planet.positionToCell(p.x, p.y, p.z).cell);
    }
    for (const Vector3i& c : cells) {
        EXPECT_EQ(planet.cellHeight(c.x, c.y, c.z, 14, 0.0), expectedHeight(c.x, c.y, c.z))
            << c.x << " " << c.y << " " << c.z;
        EXPECT_EQ(planet.cellColour(0.0, c.x, c.y, c.z), expectedColour(c.x, c.y, c.z))
            << c.x << " " << c.y << " " << c.z;
    }
}

// The dither that keeps flat colour bands from showing: the whole metres of
// the height modulo 16 (with the height's sign), as library fmod has it, for
// heights at and beyond the 64-bit integers too.
TEST(PlanetSurfaceQueries, DitherIsTheHeightsWholeMetresModulo16)
{
    NyPlanet planet;
    planet.setShape(NyPlanet::Moon, 12.0, 1e30, 0.0);
    for (const double h :
         {-1e19, -65536.0, -17.5, -16.0, -15.999, -0.25, 0.0, 0.75, 7.5, 16.0, 31.9, 1e18, 1e19, 3e300}) {
        const float r = h == 0.0 ? 0.0f : static_cast<float>(h / (2.0 * 1e30));
        const double e = (std::fmod(std::trunc(h), 16.0) - 8.0) / 256.0;
        const auto want = static_cast<float>(std::clamp((r + 1.0f) / 2.0f + e, 0.0, 0.9999));
        const RGBA got = planet.cellColour(h, 0, 0, 8);
        EXPECT_EQ(got[0], want) << "height " << h;
    }
}
