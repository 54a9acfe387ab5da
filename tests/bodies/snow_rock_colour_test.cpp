// Snow and bare rock on Earth-type ground: by height against a snow line that
// falls towards the poles, and not on steep faces.
#include "bodies/BodyTestWorld.h"
#include "bodies/NyPlanet.h"
#include "terrain/TerrainArea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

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

} // namespace
