#include "terrain/TerrainArea.h"
#include "terrain/TerrainAreaLoader.h"

#include "ElevationFixtures.h"
#include "common/MessageCapture.h"
#include "scene/C3DBase.h"
#include "support/CImage.h"

#include <QDomDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

constexpr double kPi = 3.14159265358979323846;

TerrainArea grid(int columns, int rows, bool floats)
{
    TerrainArea area;
    area.columns = columns;
    area.rows = rows;
    area.floatSamples = floats;
    EXPECT_TRUE(area.allocate());
    return area;
}

// --- the grid record ---------------------------------------------------------

TEST(TerrainAreaGrid, AllocateFillsWithNoData)
{
    for (bool floats : {false, true}) {
        TerrainArea area = grid(3, 2, floats);
        EXPECT_TRUE(area.hasSamples());
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 2; ++r)
                EXPECT_EQ(area.sample(c, r), -30000.0);
    }
}

struct SetCase {
    bool floats;
    bool fromFloat;
    double value;
    double stored;
};

TEST(TerrainAreaGrid, SettersKeepWhatTheStorageHolds)
{
    const SetCase cases[] = {
        {false, false, 1234, 1234},
        {false, false, 40000, 40000 - 65536},
        {true, false, 40000, 40000 - 65536},
        {true, false, -7, -7},
        {false, true, 12.9, 12},
        {false, true, -12.9, -12},
        {false, true, 40000.7, 40000 - 65536},
        {false, true, std::nan(""), -30000},
        {true, true, 1234.5, 1234.5},
        {true, true, -0.25, -0.25},
    };
    for (const SetCase& s : cases) {
        TerrainArea area = grid(2, 3, s.floats);
        if (s.fromFloat)
            area.setFromFloat(1, 2, s.value);
        else
            area.setFromInteger(1, 2, static_cast<std::int32_t>(s.value));
        EXPECT_EQ(area.sample(1, 2), s.stored) << s.floats << " " << s.fromFloat << " " << s.value;
        // Column-major: (1, 2) is the last element, nothing else changed.
        EXPECT_EQ(area.sample(0, 2), -30000.0);
        EXPECT_EQ(area.sample(1, 1), -30000.0);
    }
}

TEST(TerrainAreaGrid, PositionsOutsideTheGridAreIgnored)
{
    TerrainArea area = grid(2, 3, true);
    for (auto [c, r] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 3}, {1 << 30, 1 << 30}}) {
        area.setFromFloat(c, r, 5.0);
        area.setFromInteger(c, r, 5);
        EXPECT_EQ(area.sample(c, r), TerrainArea::noData);
    }
    // Voids are no heights: a grid of nothing but voids has no range.
    area.computeMinMax();
    EXPECT_EQ(area.maxHeight, -100000.0f);
    EXPECT_EQ(area.minHeight, 100000.0f);
    TerrainArea empty;
    empty.setFromFloat(0, 0, 1.0);
    EXPECT_EQ(empty.sample(0, 0), TerrainArea::noData);
}

TEST(TerrainAreaGrid, MinMaxOverAllSamples)
{
    TerrainArea area = grid(2, 2, false);
    area.setFromInteger(0, 0, 10);
    area.setFromInteger(0, 1, -3);
    area.setFromInteger(1, 0, 700);
    area.setFromInteger(1, 1, 4);
    area.computeMinMax();
    EXPECT_EQ(area.minHeight, -3.0f);
    EXPECT_EQ(area.maxHeight, 700.0f);
    TerrainArea empty;
    empty.computeMinMax();
    EXPECT_EQ(empty.minHeight, 100000.0f);
    EXPECT_EQ(empty.maxHeight, -100000.0f);
}

TEST(TerrainAreaGrid, CornersAndExtents)
{
    TerrainArea geo;
    geo.left = 10.5;
    geo.right = 11.5;
    geo.bottom = -3.0;
    geo.top = -2.0;
    geo.cornersFromExtents();
    EXPECT_EQ(geo.corners[0], std::make_pair(10.5, -3.0));
    EXPECT_EQ(geo.corners[1], std::make_pair(10.5, -2.0));
    EXPECT_EQ(geo.corners[2], std::make_pair(11.5, -2.0));
    EXPECT_EQ(geo.corners[3], std::make_pair(11.5, -3.0));

    TerrainArea utm;
    utm.isUTM = true;
    utm.left = 500000.9;
    utm.right = 510000.2;
    utm.bottom = 4400000.7;
    utm.top = 4410000.1;
    utm.cornersFromExtents();
    EXPECT_EQ(utm.utmCorners[0], std::make_pair(500000, 4400000));
    EXPECT_EQ(utm.utmCorners[2], std::make_pair(510000, 4410000));

    // A quadrangle is no rectangle in UTM: the extents are its bounding box.
    utm.utmCorners = {{{500100, 4400050}, {500000, 4410020}, {510030, 4410000}, {510000, 4400000}}};
    utm.extentsFromCorners();
    EXPECT_EQ(utm.left, 500000);
    EXPECT_EQ(utm.right, 510030);
    EXPECT_EQ(utm.bottom, 4400000);
    EXPECT_EQ(utm.top, 4410020);
}

TEST(TerrainAreaGrid, UtmCornersToDegreesOnClarke1866)
{
    TerrainArea area;
    area.isUTM = true;
    area.utmZone = 13;
    area.utmCorners = {{{500000, 0}, {500000, 0}, {500000, 0}, {500000, 0}}};
    ASSERT_TRUE(area.cornersToDegrees());
    EXPECT_NEAR(area.corners[0].first, -105.0, 1e-12);
    EXPECT_NEAR(area.corners[0].second, 0.0, 1e-12);

    area.utmZone = 0;
    area.corners = {};
    EXPECT_FALSE(area.cornersToDegrees());
    EXPECT_EQ(area.corners[0], std::make_pair(0.0, 0.0));
}

// --- post-processing ---------------------------------------------------------

TEST(TerrainAreaLevel, OneDegreeAt1201SamplesOnAnEarthSizedPlanet)
{
    TerrainArea area = grid(1201, 2, false);
    area.corners = {{{10, 45}, {10, 46}, {11, 46}, {11, 45}}};
    // 90 / 1 * 1201 = 108090 samples per quarter turn: floor(log2) = 16.
    const std::int32_t level = areaSampleLevel(area, 1 << 23);
    EXPECT_EQ(level, 7);
    EXPECT_EQ(areaPatchLevel(level), 10);
}

TEST(TerrainAreaLevel, PatchLevelFromSampleLevel)
{
    const std::map<std::int32_t, std::int32_t> cases = {{-3, 0}, {0, 0}, {6, 0}, {7, 10}, {12, 15}};
    for (auto [sample, patch] : cases)
        EXPECT_EQ(areaPatchLevel(sample), patch) << sample;
}

TEST(TerrainAreaLevel, DataFinerThanThePlanetGridGivesANegativeLevel)
{
    TerrainArea area = grid(1201, 2, false);
    area.corners = {{{10, 45}, {10, 46}, {11, 46}, {11, 45}}};
    EXPECT_EQ(areaSampleLevel(area, 1 << 14), 14 - 16);
}

struct CoastCase {
    std::int32_t level;
    double before;
    double after;
};

TEST(TerrainAreaCoast, LowersGroundAtAndJustBelowSeaLevel)
{
    const CoastCase cases[] = {
        {7, 0, -50},   {7, -49, -99}, {7, -50, -50},  {7, 0.5, 0.5},    {7, -30000, -30000}, {3, 0, -4},
        {3, -10, -14}, {0, 0, -0.5},  {-1, 0, -0.25}, {-2, -1, -1.125}, {20, -1, -51},
    };
    for (const CoastCase& k : cases) {
        TerrainArea area = grid(1, 1, true);
        area.setFromFloat(0, 0, k.before);
        lowerCoast(area, k.level);
        EXPECT_DOUBLE_EQ(area.sample(0, 0), k.after) << "level " << k.level << ", height " << k.before;
    }
}

TEST(TerrainAreaMarker, SitsAtTheCentreOfTheBounds)
{
    TerrainArea area;
    area.corners = {{{10, 40}, {10, 41}, {11, 41}, {11, 40}}};
    const double r = 6371000.0;
    const Vector3d p = areaMarkerPosition(area, r);
    EXPECT_NEAR(p.length(), r, 1e-6);
    EXPECT_NEAR(std::acos(p.y / r) * 180.0 / kPi, 49.5, 1e-9); // colatitude
    EXPECT_NEAR(std::atan2(p.x, p.z) * 180.0 / kPi, 10.5, 1e-9); // longitude, 0 towards +z
}

// --- reading DEM elements ----------------------------------------------------

class TerrainAreaLoaderTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir.path() + "/").toStdString() + name; }

    QDomElement element(const std::map<std::string, std::string>& attributes)
    {
        QDomElement e = document.createElement("DEM");
        for (const auto& [key, value] : attributes)
            e.setAttribute(QString::fromStdString(key), QString::fromStdString(value));
        return e;
    }

    // An uncompressed 24-bit TGA with one grey value per pixel, rows south first.
    void writeGreyTga(const std::string& file, int width, int height, const std::vector<int>& greys)
    {
        std::string bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        bytes += static_cast<char>(width & 255);
        bytes += static_cast<char>(width >> 8);
        bytes += static_cast<char>(height & 255);
        bytes += static_cast<char>(height >> 8);
        bytes += static_cast<char>(24);
        bytes += static_cast<char>(0);
        for (int g : greys)
            bytes.append(3, static_cast<char>(g));
        writeFile(file, bytes);
    }

    LoadedTerrainArea load(const QDomElement& e) { return readTerrainArea(&planet, earth, e); }

    QTemporaryDir dir;
    QDomDocument document;
    C3DBase planet;
    TerrainAreaPlanet earth{1 << 23, 6370000.0, 8000.0};
};

TEST_F(TerrainAreaLoaderTest, HeightPictureSpansMinToMaxHeight)
{
    // Grey 0 is MIN_H, 128 halfway to MAX_H; the first row in the file is the south.
    writeGreyTga(path("h.tga"), 3, 2, {0, 128, 64, 192, 255, 32});
    MessageCapture cap;
    LoadedTerrainArea loaded = load(element({{"FILENAME", path("h.tga")},
                                             {"LEFT", "10"},
                                             {"RIGHT", "12"},
                                             {"BOTTOM", "40"},
                                             {"TOP", "41"},
                                             {"MIN_H", "-100"},
                                             {"MAX_H", "900"},
                                             {"NAME", "Picture"}}));
    ASSERT_TRUE(loaded.area);
    const TerrainArea& a = *loaded.area;
    EXPECT_TRUE(cap.contains("Now loading file " + path("h.tga")));
    EXPECT_EQ(a.size(), std::make_pair(3, 2));
    EXPECT_TRUE(a.floatSamples);
    EXPECT_FALSE(a.isUTM);
    EXPECT_DOUBLE_EQ(a.sample(0, 0), -100.0);
    EXPECT_DOUBLE_EQ(a.sample(1, 0), 400.0);
    EXPECT_DOUBLE_EQ(a.sample(2, 0), 150.0);
    EXPECT_DOUBLE_EQ(a.sample(0, 1), 650.0);
    EXPECT_NEAR(a.sample(1, 1), 255.0 / 256 * 1000 - 100, 1e-4);
    EXPECT_DOUBLE_EQ(a.west(), 10.0);
    EXPECT_DOUBLE_EQ(a.east(), 12.0);
    EXPECT_DOUBLE_EQ(a.south(), 40.0);
    EXPECT_DOUBLE_EQ(a.north(), 41.0);
    EXPECT_EQ(a.name, "Picture");
    // 135 samples per quarter turn on a 2^23 grid: 2^16 cells per sample.
    EXPECT_EQ(a.level, 16 + 3);
    EXPECT_EQ(a.minHeight, -100.0f);
    EXPECT_FALSE(a.picture);
    ASSERT_TRUE(loaded.marker);
    EXPECT_EQ(loaded.marker->parent, &planet);
    EXPECT_EQ(loaded.marker->name, "Picture");
    EXPECT_NEAR(loaded.marker->position.length(), 6370000.0 + 8000.0, 1e-6);
}

// A 5 x 5 BT grid whose samples span one degree (the extents are the outer
// edges of the cells, an eighth of a degree further out); a few heights around
// sea level.
BtFile coastGrid()
{
    BtFile bt;
    bt.version = "1.3";
    bt.columns = 5;
    bt.rows = 5;
    bt.left = 9.875;
    bt.right = 11.125;
    bt.bottom = 44.875;
    bt.top = 46.125;
    bt.samples.assign(25, 10);
    bt.samples[0] = 0;
    bt.samples[1] = -50;
    bt.samples[2] = -20;
    bt.samples[3] = 300;
    return bt;
}

TEST_F(TerrainAreaLoaderTest, BtAreaIsLoweredLevelledAndReported)
{
    writeFile(path("coast.bt"), coastGrid().bytes());
    MessageCapture cap;
    LoadedTerrainArea loaded = load(element({{"FILENAME", path("coast.bt")}, {"NAME", "Coast"}}));
    ASSERT_TRUE(loaded.area);
    const TerrainArea& a = *loaded.area;
    // 450 samples per quarter turn: sample level 23 - 8 = 15, lowering by 50 m.
    EXPECT_EQ(a.level, 15 + 3);
    EXPECT_EQ(a.sample(0, 0), -50);
    EXPECT_EQ(a.sample(0, 1), -50);
    EXPECT_EQ(a.sample(0, 2), -70);
    EXPECT_EQ(a.sample(0, 3), 300);
    EXPECT_EQ(a.minHeight, -70.0f);
    EXPECT_EQ(a.maxHeight, 300.0f);
    EXPECT_TRUE(cap.contains("Now loading file " + path("coast.bt")));
    EXPECT_TRUE(cap.contains("Area Coast: NS[45.00, 46.00] x WE[10.00, 11.00], min_h: -70.000000, max_h: 300.000000"));
}

TEST_F(TerrainAreaLoaderTest, UtmAreaIsTurnedIntoDegrees)
{
    BtFile bt = coastGrid();
    bt.zone = 13;
    // Cells of 2.5 km, samples from (500000, 4400000) to (510000, 4410000).
    bt.left = 498750;
    bt.right = 511250;
    bt.bottom = 4398750;
    bt.top = 4411250;
    writeFile(path("utm.bt"), bt.bytes());
    LoadedTerrainArea loaded = load(element({{"FILENAME", path("utm.bt")}, {"NAME", "Utm"}}));
    ASSERT_TRUE(loaded.area);
    const TerrainArea& a = *loaded.area;
    EXPECT_TRUE(a.isUTM);
    EXPECT_NEAR(a.west(), -105.0, 1e-9); // on the central meridian
    EXPECT_NEAR(a.south(), 39.75, 0.01);
    EXPECT_GT(a.east(), a.west());
    EXPECT_GT(a.north(), a.south());
}

TEST_F(TerrainAreaLoaderTest, TexturePictureIsKeptWhenItLoads)
{
    writeFile(path("coast.bt"), coastGrid().bytes());
    writeGreyTga(path("colour.tga"), 2, 2, {10, 20, 30, 40});
    LoadedTerrainArea loaded =
        load(element({{"FILENAME", path("coast.bt")}, {"TEXTURE", path("colour.tga")}, {"NAME", "T"}}));
    ASSERT_TRUE(loaded.area && loaded.area->picture);
    EXPECT_EQ(loaded.area->picture->width, 2);
    EXPECT_NE(loaded.area->picture->pixels, nullptr);

    MessageCapture cap;
    LoadedTerrainArea missing =
        load(element({{"FILENAME", path("coast.bt")}, {"TEXTURE", path("missing.tga")}, {"NAME", "T"}}));
    ASSERT_TRUE(missing.area);
    EXPECT_FALSE(missing.area->picture);
}

struct DropCase {
    const char* file; // written as a valid DEM unless it says "missing"
    const char* warning; // expected among the messages, with the path
};

TEST_F(TerrainAreaLoaderTest, UnreadableFilesGiveNoArea)
{
    const std::string dem = DemFile::geographic(10, 45, 3, 3, 3.0, [](int c, int r) { return c + r; }).text();
    const DropCase cases[] = {
        {"missing.dem", "Could not open DEM file "},
        {"missing.bt", "Could not open BT file "},
        // Only the exact lower-case endings choose the elevation readers; these are
        // taken for pictures, which the image reader does not know.
        {"upper.DEM", nullptr},
        {"nodot-bt", nullptr},
        {"missing.tga", nullptr},
    };
    for (const DropCase& d : cases) {
        const std::string file = path(d.file);
        if (std::string(d.file).find("missing") == std::string::npos)
            writeFile(file, dem);
        MessageCapture cap;
        LoadedTerrainArea loaded = load(element({{"FILENAME", file}, {"NAME", "Gone"}}));
        EXPECT_FALSE(loaded.area) << d.file;
        EXPECT_FALSE(loaded.marker) << d.file;
        EXPECT_TRUE(cap.contains("Now loading file " + file)) << d.file;
        if (d.warning)
            EXPECT_TRUE(cap.contains(d.warning + file)) << d.file;
        else
            EXPECT_FALSE(cap.containsPart("Could not open DEM") || cap.containsPart("Could not open BT")) << d.file;
        EXPECT_TRUE(cap.contains("Skipping elevation file " + file + ": no samples or empty bounds")) << d.file;
        EXPECT_FALSE(cap.containsPart("Area Gone")) << d.file;
    }
    // The same DEM text under a lower-case name is an area.
    writeFile(path("lower.dem"), dem);
    EXPECT_TRUE(load(element({{"FILENAME", path("lower.dem")}})).area);
}

TEST_F(TerrainAreaLoaderTest, ElementWithoutFileNameIsSkipped)
{
    MessageCapture cap;
    LoadedTerrainArea loaded = load(element({{"NAME", "Nothing"}}));
    EXPECT_FALSE(loaded.area);
    EXPECT_FALSE(loaded.marker);
    EXPECT_FALSE(cap.containsPart("Now loading file"));
}

TEST_F(TerrainAreaLoaderTest, EmptyBoundsAreSkipped)
{
    // A picture whose bounds were left out (all 0) cannot be interpolated over.
    writeGreyTga(path("flat.tga"), 2, 2, {1, 2, 3, 4});
    MessageCapture cap;
    LoadedTerrainArea loaded = load(element({{"FILENAME", path("flat.tga")}, {"MIN_H", "0"}, {"MAX_H", "10"}}));
    EXPECT_FALSE(loaded.area);
    EXPECT_TRUE(cap.containsPart("no samples or empty bounds"));
}

} // namespace

// --- the planet's lookup of an area's height ----------------------------------

// A UTM grid is no longitude/latitude rectangle: the lookup projects the point
// into it. Off the grid (though inside the corners' bounding box), and beside a
// void, there is no height (NaN), which leaves the point to the planet.
TEST(TerrainAreaLookup, UtmGridsAreProjectedIntoAndVoidsGiveNoHeight)
{
    TerrainArea area;
    area.isUTM = true;
    area.utmZone = 5;
    area.columns = 4;
    area.rows = 3;
    area.floatSamples = true;
    ASSERT_TRUE(area.allocate());
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
            area.setFromFloat(c, r, 100.0 * c + r);
    // 100 km cells reaching 4 degrees west of the central meridian, where the
    // grid's columns lean against the meridians.
    area.gridWest = 100000.0;
    area.gridSouth = 2000000.0;
    area.gridStepX = 100000.0;
    area.gridStepY = 100000.0;
    area.utmCorners = {{{100000, 2000000}, {100000, 2200000}, {400000, 2200000}, {400000, 2000000}}};
    ASSERT_TRUE(area.cornersToDegrees());
    auto degreesOf = [&](double easting, double northing) {
        double lon = 0, lat = 0;
        EXPECT_EQ(area.utm.inverse(easting, northing, &lon, &lat), 0);
        return std::pair{lon * 180 / kPi, lat * 180 / kPi};
    };
    struct Case {
        double easting, northing;
        double height; // NaN: none
    } cases[] = {
        {200000, 2100000, 101}, // on sample (1, 1)
        {400000, 2000000, 300}, // on the last column
        {440000, 2000000, 300}, // within half a step beyond it: the edge answers
        {460000, 2100000, std::nan("")}, // more than half a step beyond: off the grid
        {100000, 1800000, std::nan("")}, // two steps south
    };
    for (const Case& c : cases) {
        const auto [lon, lat] = degreesOf(c.easting, c.northing);
        const double h = area.heightAt(lon, lat);
        if (std::isnan(c.height))
            EXPECT_TRUE(std::isnan(h)) << c.easting << ", " << c.northing << ": " << h;
        else
            EXPECT_NEAR(h, c.height, 1e-6) << c.easting << ", " << c.northing;
    }
    // The stretched bounding box would put (1, 1) elsewhere: the projection matters.
    const auto [lon, lat] = degreesOf(200000, 2100000);
    const double u = (lon - area.west()) * 3 / (area.east() - area.west());
    const double v = (lat - area.south()) * 2 / (area.north() - area.south());
    EXPECT_GT(std::hypot(u - 1.0, v - 1.0), 0.01); // over a kilometre off

    // A void next to the point takes part in the blend: no height there, but a
    // point exactly on a sample beside it still has one.
    area.setFromFloat(2, 1, TerrainArea::noData);
    const auto [midLon, midLat] = degreesOf(250000, 2150000);
    EXPECT_TRUE(std::isnan(area.heightAt(midLon, midLat)));
    const auto [onLon, onLat] = degreesOf(200000, 2100000);
    EXPECT_NEAR(area.heightAt(onLon, onLat), 101, 1e-6);
}

// Asked anywhere (not only inside its bounds), an area answers only on its grid:
// a point far off a tiny grid has no height, and no grid index is made from it.
TEST(TerrainAreaLookup, PointsFarOffAGeographicGridHaveNoHeight)
{
    TerrainArea area;
    area.left = 10.0;
    area.right = 10.0 + 1e-12;
    area.bottom = 45.0;
    area.top = 45.0 + 1e-12;
    area.columns = 2;
    area.rows = 2;
    area.floatSamples = false;
    ASSERT_TRUE(area.allocate());
    area.cornersFromExtents();
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 2; ++r)
            area.setFromInteger(c, r, 7);
    EXPECT_EQ(area.heightAt(10.0, 45.0), 7.0);
    for (auto [lon, lat] : {std::pair{11.0, 46.0}, {-170.0, -80.0}, {10.0, 46.0}})
        EXPECT_TRUE(std::isnan(area.heightAt(lon, lat))) << lon << ", " << lat;
}
