// The real Earth made by the data builder: the height picture as the engine
// reads it, the terrain areas where their names say they are, the planet list
// naming exactly the files the builder writes, a quick and repeatable rebuild,
// and the fall-back to the procedural Earth without the data packages.
#include "run_builder.h"
#include "common/MessageCapture.h"
#include "common/TestPaths.h"
#include "scene/C3DBase.h"
#include "support/CImage.h"
#include "terrain/TerrainAreaLoader.h"
#include "tools/databuilder/ImageFiles.h"
#include "tools/databuilder/OutputFiles.h"
#include "tools/databuilder/RealEarth.h"
#include "tools/databuilder/ReliefGrid.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr double kEarthHeight = 8000.0; // HEIGHT of the demo Earth

std::string runBuilder(const std::string& dir)
{
    return runDataBuilder("", dir);
}

void writeText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The height the engine takes from a global height picture at a longitude and
// latitude: the first byte of the pixel it samples there, 128 being sea level.
double pictureHeight(const CImage& picture, double longitude, double latitude, double reliefHeight)
{
    const int column = static_cast<int>(std::lround((longitude + 180.0) / 360.0 * picture.width)) % picture.width;
    const int row = std::min(static_cast<int>(std::lround((latitude + 90.0) / 180.0 * picture.height)),
                             picture.height - 1); // counted from the bottom
    const unsigned char grey = picture.pixels[(std::size_t(row) * picture.width + column) * (picture.bitsPerPixel / 8)];
    return (grey / 128.0 - 1.0) * reliefHeight;
}

// An area's height at a longitude and latitude, bilinear between its samples
// over the bounds the planet's height query uses.
double areaHeightAt(const TerrainArea& area, double longitude, double latitude)
{
    const double u = (longitude - area.west()) * (area.columns - 1) / (area.east() - area.west());
    const double v = (latitude - area.south()) * (area.rows - 1) / (area.north() - area.south());
    const int u0 = std::clamp(static_cast<int>(u), 0, area.columns - 2);
    const int v0 = std::clamp(static_cast<int>(v), 0, area.rows - 2);
    const double fu = u - u0, fv = v - v0;
    return (1 - fu) * (1 - fv) * area.sample(u0, v0) + fu * (1 - fv) * area.sample(u0 + 1, v0) +
        (1 - fu) * fv * area.sample(u0, v0 + 1) + fu * fv * area.sample(u0 + 1, v0 + 1);
}

// ---- pieces that need no data packages ---------------------------------------------------

TEST(RealEarthGrey, SeaLevelIsGrey128AndTheCoastStaysPut)
{
    struct Case {
        double metres;
        int grey;
    };
    const Case cases[] = {
        {0.0, 128},
        {8000.0, 255},
        {-8000.0, 0},
        {4000.0, 192},
        {-4000.0, 64},
        {62.5, 129},
        {-62.5, 127},
        {8848.0, 255},
        {-11000.0, 0},
        // Low land must not become sea level (the planet colours height 0 as
        // sea), nor shallow sea floor land.
        {3.0, 129},
        {-3.0, 127},
    };
    for (const Case& c : cases)
        EXPECT_EQ(heightToGrey(c.metres, kEarthHeight), c.grey) << c.metres << " m";
    // Another relief scale stretches the steps.
    EXPECT_EQ(heightToGrey(4000.0, 4000.0), 255);
    EXPECT_EQ(heightToGrey(2000.0, 4000.0), 192);
}

// Single peaks on a flat sea floor land on the pixels the engine samples at
// their longitude and latitude, read back through the engine's own reader.
TEST(RealEarthGlobalPicture, PeaksLandWhereTheEngineLooksForThem)
{
    ReliefGrid relief;
    relief.columns = 36; // 10 degrees apart from 0 E, around the globe
    relief.rows = 19; // 90 N to 90 S
    relief.west = 0.0;
    relief.north = 90.0;
    relief.spacing = 10.0;
    relief.samples.assign(std::size_t(relief.columns) * relief.rows, -4000);
    struct Peak {
        double longitude, latitude;
        std::int16_t metres;
    };
    // East, west of the date line (stored as 190 E) and far south.
    const Peak peaks[] = {{40.0, 20.0, 4000}, {-170.0, 40.0, 6000}, {120.0, -60.0, 2000}};
    for (const Peak& p : peaks) {
        const int column = static_cast<int>(std::lround(std::fmod(p.longitude + 360.0, 360.0) / 10.0));
        const int row = static_cast<int>(std::lround((90.0 - p.latitude) / 10.0));
        relief.samples[std::size_t(row) * relief.columns + column] = p.metres;
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.filePath("height.bmp").toStdString();
    OutputFiles out(dir.path().toStdString());
    ASSERT_TRUE(out.put("height.bmp", encodeBmpGrey(makeGlobalHeightPicture(relief, 72, 36, kEarthHeight))));
    CImage picture;
    ASSERT_TRUE(picture.load(file, false));
    ASSERT_EQ(picture.width, 72);
    ASSERT_EQ(picture.height, 36);
    for (const Peak& p : peaks) {
        SCOPED_TRACE(std::to_string(p.longitude) + ", " + std::to_string(p.latitude));
        EXPECT_DOUBLE_EQ(pictureHeight(picture, p.longitude, p.latitude, kEarthHeight), p.metres);
        // Half a grid step away the peak has sunk towards the sea floor.
        EXPECT_LT(pictureHeight(picture, p.longitude + 5.0, p.latitude, kEarthHeight), p.metres - 2000.0);
        EXPECT_LT(pictureHeight(picture, p.longitude, p.latitude - 5.0, kEarthHeight), p.metres - 2000.0);
    }
    EXPECT_DOUBLE_EQ(pictureHeight(picture, -90.0, 0.0, kEarthHeight), -4000.0);
    picture.release();
}

TEST(RealEarthReliefHeight, TakenFromTheEarthOfThePlanetList)
{
    struct Case {
        const char* name;
        const char* xml; // null: no file at all
        double expected;
    };
    const Case cases[] = {
        {"HEIGHT", "<SOLARSYSTEM><PLANET NAME=\"Earth\" RADIUS=\"6378000\" HEIGHT=\"9000\"/></SOLARSYSTEM>", 9000.0},
        {"RADIUS default", "<SOLARSYSTEM><PLANET NAME=\"Earth\" RADIUS=\"6378000\"/></SOLARSYSTEM>", 6378.0},
        {"after other planets",
         "<SOLARSYSTEM><PLANET NAME=\"Mars\" HEIGHT=\"12000\"/><PLANET NAME=\"Earth\" HEIGHT=\"7000\"/></SOLARSYSTEM>",
         7000.0},
        {"no Earth", "<SOLARSYSTEM><PLANET NAME=\"Mars\" HEIGHT=\"12000\"/></SOLARSYSTEM>", -1.0},
        {"not a number", "<SOLARSYSTEM><PLANET NAME=\"Earth\" HEIGHT=\"high\"/></SOLARSYSTEM>", -1.0},
        {"zero", "<SOLARSYSTEM><PLANET NAME=\"Earth\" HEIGHT=\"0\"/></SOLARSYSTEM>", -1.0},
        {"not XML", "<SOLARSYSTEM><PLANET", -1.0},
        {"no file", nullptr, -1.0},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        const fs::path file = fs::path(dir.path().toStdString()) / (std::string(c.name) + ".xml");
        if (c.xml)
            writeText(file, c.xml);
        EXPECT_DOUBLE_EQ(earthReliefHeight(file, -1.0), c.expected) << c.name;
    }
}

// The committed planet list names the files the builder writes, so the demo
// Earth picks them up where they exist.
TEST(RealEarthPlanetList, EarthNamesTheBuiltFiles)
{
    QFile file(QString::fromStdString(sourcePath("Data/xml/planets.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument document;
    ASSERT_TRUE(static_cast<bool>(document.setContent(&file)));
    QDomElement earth;
    const QDomNodeList planets = document.elementsByTagName("PLANET");
    for (int i = 0; i < planets.count(); ++i)
        if (planets.at(i).toElement().attribute("NAME") == earthBodyName())
            earth = planets.at(i).toElement();
    ASSERT_FALSE(earth.isNull());
    EXPECT_EQ(earth.attribute("TEXTURE").toStdString(), std::string("Data/") + earthColourMapFile());
    EXPECT_EQ(earth.attribute("HEIGHTFIELD").toStdString(), std::string("Data/") + earthHeightPictureFile());
    EXPECT_EQ(earth.attribute("HFISCOMPLETE").toStdString(), "true");
    EXPECT_DOUBLE_EQ(earth.attribute("HEIGHT").toDouble(), kEarthHeight);

    std::vector<std::pair<std::string, std::string>> dems;
    for (QDomElement dem = earth.firstChildElement("DEM"); !dem.isNull(); dem = dem.nextSiblingElement("DEM"))
        dems.emplace_back(dem.attribute("FILENAME").toStdString(), dem.attribute("NAME").toStdString());
    std::vector<std::pair<std::string, std::string>> built;
    for (const TerrainCut& cut : terrainCuts())
        built.emplace_back("Data/" + cut.file, cut.name);
    EXPECT_EQ(dems, built);
}

TEST(RealEarthSources, WithoutThePackagesNothingIsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    OutputFiles out(dir.path().toStdString());
    RealEarthSources sources;
    sources.colourMap = dir.filePath("absent/earth.jpg").toStdString();
    sources.relief = dir.filePath("absent/etopo5.cdf").toStdString();
    std::string report;
    EXPECT_EQ(buildRealEarth(out, sources, &report), RealEarthOutcome::Unavailable);
    EXPECT_EQ(out.written, 0);
    EXPECT_TRUE(fs::is_empty(dir.path().toStdString()));
    for (const char* named : {"earth.jpg", "etopo5.cdf", "gdal_translate", "gdalwarp"})
        EXPECT_NE(report.find(named), std::string::npos) << report;
}

// ---- the builder run on the installed packages --------------------------------------------

class BuiltRealEarth : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string missing = RealEarthSources::installed().missing();
        if (!missing.empty()) {
            skipReason = new std::string("data packages missing: " + missing);
            return;
        }
        temp = new QTemporaryDir;
        ASSERT_TRUE(temp->isValid());
        root = temp->path().toStdString();
        fs::create_directories(fs::path(root) / "xml");
        fs::copy_file(sourcePath("Data/xml/planets.xml"), fs::path(root) / "xml/planets.xml");
        firstRun = runBuilder(root);
    }
    static void TearDownTestSuite()
    {
        delete temp;
        temp = nullptr;
        delete skipReason;
        skipReason = nullptr;
    }
    void SetUp() override
    {
        if (skipReason)
            GTEST_SKIP() << *skipReason;
        ASSERT_EQ(firstRun.find("EXIT STATUS"), std::string::npos) << firstRun;
        ASSERT_NE(firstRun.find("real Earth built"), std::string::npos) << firstRun;
    }
    static fs::path path(const std::string& relative) { return fs::path(root) / relative; }

    // A copy of the built tree, for tests that change it.
    static std::string copyOfBuild(QTemporaryDir& dir)
    {
        fs::copy(root, dir.path().toStdString(), fs::copy_options::recursive);
        return dir.path().toStdString();
    }

    static QTemporaryDir* temp;
    static std::string root;
    static std::string firstRun;
    static std::string* skipReason;
};

QTemporaryDir* BuiltRealEarth::temp = nullptr;
std::string BuiltRealEarth::root;
std::string BuiltRealEarth::firstRun;
std::string* BuiltRealEarth::skipReason = nullptr;

std::map<std::string, Bytes> realEarthFiles(const fs::path& root)
{
    std::map<std::string, Bytes> files;
    files[earthColourMapFile()] = readFileBytes(root / earthColourMapFile());
    files[earthHeightPictureFile()] = readFileBytes(root / earthHeightPictureFile());
    for (const TerrainCut& cut : terrainCuts()) {
        files[cut.file] = readFileBytes(root / cut.file);
        const fs::path prj = fs::path(cut.file).replace_extension(".prj");
        if (fs::exists(root / prj))
            files[prj.string()] = readFileBytes(root / prj);
    }
    return files;
}

// Places whose height and look anybody knows, in the height picture and the
// colour map as the planet samples them.
TEST_F(BuiltRealEarth, HeightPictureAndColourMapShowTheRealEarth)
{
    enum class Look { Sea, Land, Any };
    struct Place {
        const char* name;
        double longitude, latitude;
        double lowest, highest; // metres
        Look look;
    };
    const Place places[] = {
        {"Tibetan plateau", 88.0, 32.0, 4000.0, 6000.0, Look::Land},
        {"Central Pacific", -150.0, 0.0, -6000.0, -3000.0, Look::Sea},
        {"Amazon basin", -60.0, -3.0, 1.0, 300.0, Look::Land},
        {"Sahara", 10.0, 22.0, 200.0, 1200.0, Look::Land},
        {"South Atlantic", -30.0, -20.0, -6000.0, -3000.0, Look::Sea},
        {"Arctic Ocean", 0.0, 88.0, -6000.0, -1000.0, Look::Any},
        {"Antarctic ice", 0.0, -80.0, 2000.0, 4000.0, Look::Any},
        {"Greenland ice", -40.0, 75.0, 1500.0, 3500.0, Look::Any},
    };
    CImage height;
    ASSERT_TRUE(height.load(path(earthHeightPictureFile()).string(), false));
    EXPECT_EQ(height.width, kEarthHeightWidth);
    EXPECT_EQ(height.height, kEarthHeightHeight);
    CImage colour;
    ASSERT_TRUE(colour.load(path(earthColourMapFile()).string(), false));
    EXPECT_EQ(readFileBytes(path(earthColourMapFile())), readFileBytes(RealEarthSources::installed().colourMap));

    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        const double metres = pictureHeight(height, place.longitude, place.latitude, kEarthHeight);
        EXPECT_GE(metres, place.lowest);
        EXPECT_LE(metres, place.highest);
        // The planet samples its colour map the same way, bottom row south.
        const int column = static_cast<int>((place.longitude + 180.0) / 360.0 * colour.width);
        const int row = static_cast<int>((place.latitude + 90.0) / 180.0 * colour.height);
        const unsigned char* rgb = colour.pixels + (std::size_t(row) * colour.width + column) * 3;
        if (place.look == Look::Sea)
            EXPECT_GT(rgb[2], rgb[0]);
        if (place.look == Look::Land)
            EXPECT_GT(rgb[0] + rgb[1], 2 * rgb[2]);
    }
    height.release();
    colour.release();
}

// Read as the planet reads its DEM elements: each area covers the bounds its
// name promises, its highest ground is where the real mountains are, and it
// agrees with the global height picture it was cut from.
TEST_F(BuiltRealEarth, AreasLieWhereTheirNamesSay)
{
    struct Expected {
        const char* name;
        double west, east, south, north;
        double tolerance; // degrees, on the bounds
        double peakLongitude, peakLatitude;
        double peakLowest, peakHighest; // metres
        double floor; // every sample lies above this
    };
    const Expected expected[] = {
        {"Alps", 5.0, 16.0, 43.5, 48.5, 0.001, 6.87, 45.83, 3000.0, 4800.0, -3000.0}, // Mont Blanc
        // All inland: no ground may sink to the sea, not even at the foot of the range.
        {"Himalaya", 78.0, 94.0, 26.0, 36.0, 0.02, 86.93, 27.99, 6000.0, 8900.0, 0.0}, // Everest
        // UTM corners as PROJ converts them (cs2cs, Clarke 1866, zone 5).
        {"Hawaii", -156.7911, -154.5410, 18.6842, 21.1555, 0.001, -155.5, 19.6, 2000.0, 4300.0, -7000.0}, // Mauna Loa
    };
    ASSERT_EQ(terrainCuts().size(), std::size(expected));
    CImage height;
    ASSERT_TRUE(height.load(path(earthHeightPictureFile()).string(), false));

    for (std::size_t i = 0; i < terrainCuts().size(); ++i) {
        const TerrainCut& cut = terrainCuts()[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(cut.name);
        ASSERT_EQ(cut.name, e.name);

        QDomDocument document;
        ASSERT_TRUE(static_cast<bool>(document.setContent(
            QString("<DEM FILENAME=\"%1\" NAME=\"%2\"/>")
                .arg(QString::fromStdString(path(cut.file).string()), QString::fromStdString(cut.name)))));
        C3DBase planet;
        LoadedTerrainArea loaded;
        {
            MessageCapture quiet;
            loaded = readTerrainArea(&planet, TerrainAreaPlanet{1 << 23, 6378000.0, kEarthHeight},
                                     document.documentElement());
            // A BT file says its projection is in the .prj beside it: the
            // builder keeps the two together, so the area loads without a word
            // about a missing projection.
            for (const std::string& message : quiet.messages())
                EXPECT_EQ(message.find(".prj"), std::string::npos) << message;
        }
        ASSERT_TRUE(loaded.area);
        const TerrainArea& area = *loaded.area;
        EXPECT_EQ(area.columns, cut.columns());
        EXPECT_EQ(area.rows, cut.rows());
        EXPECT_NEAR(area.west(), e.west, e.tolerance);
        EXPECT_NEAR(area.east(), e.east, e.tolerance);
        EXPECT_NEAR(area.south(), e.south, e.tolerance);
        EXPECT_NEAR(area.north(), e.north, e.tolerance);

        int bestColumn = 0, bestRow = 0;
        for (int c = 0; c < area.columns; ++c)
            for (int r = 0; r < area.rows; ++r)
                if (area.sample(c, r) > area.sample(bestColumn, bestRow)) {
                    bestColumn = c;
                    bestRow = r;
                }
        const double peakLongitude = area.west() + bestColumn * (area.east() - area.west()) / (area.columns - 1);
        const double peakLatitude = area.south() + bestRow * (area.north() - area.south()) / (area.rows - 1);
        EXPECT_NEAR(peakLongitude, e.peakLongitude, 1.5);
        EXPECT_NEAR(peakLatitude, e.peakLatitude, 1.0);
        EXPECT_GE(area.sample(bestColumn, bestRow), e.peakLowest);
        EXPECT_LE(area.sample(bestColumn, bestRow), e.peakHighest);
        EXPECT_GT(area.minHeight, e.floor);

        // Across the area, on average within a few steps of the picture: an
        // area shifted by a fraction of its size would differ by far more in
        // the mountains.
        double difference = 0.0;
        int n = 0;
        for (int a = 1; a < 20; ++a)
            for (int b = 1; b < 20; ++b) {
                const double longitude = area.west() + a * (area.east() - area.west()) / 20.0;
                const double latitude = area.south() + b * (area.north() - area.south()) / 20.0;
                difference += std::fabs(areaHeightAt(area, longitude, latitude) -
                                        pictureHeight(height, longitude, latitude, kEarthHeight));
                ++n;
            }
        EXPECT_LT(difference / n, 200.0);
    }
    height.release();
}

TEST_F(BuiltRealEarth, RebuildSkipsGdalAndRepeatsTheBytes)
{
    const auto before = realEarthFiles(root);
    const auto stamp = fs::last_write_time(path(earthHeightPictureFile()));
    const std::string second = runBuilder(root);
    EXPECT_NE(second.find("real Earth up to date"), std::string::npos) << second;
    EXPECT_NE(second.find(" 0 written"), std::string::npos) << second;
    EXPECT_EQ(fs::last_write_time(path(earthHeightPictureFile())), stamp);
    EXPECT_TRUE(realEarthFiles(root) == before);

    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    fs::create_directories(fs::path(other.path().toStdString()) / "xml");
    fs::copy_file(path("xml/planets.xml"), fs::path(other.path().toStdString()) / "xml/planets.xml");
    const std::string fresh = runBuilder(other.path().toStdString());
    EXPECT_NE(fresh.find("real Earth built"), std::string::npos) << fresh;
    EXPECT_TRUE(realEarthFiles(other.path().toStdString()) == before) << "a fresh run gave different bytes";
}

// A damaged output is made again; only it is rewritten; cube pictures the
// engine computed from the old Earth go, other bodies' stay.
TEST_F(BuiltRealEarth, DamagedAreaIsMadeAgainAndStaleCubePicturesGo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path copy = copyOfBuild(dir);
    const Bytes good = readFileBytes(copy / "Terrain/alps.dem");
    fs::resize_file(copy / "Terrain/alps.dem", 2000);
    writeText(copy / "cubemaps/Earthcube03.jpg", "old");
    writeText(copy / "cubemaps/Marscube03.jpg", "old");
    const auto pictureTime = fs::last_write_time(copy / earthHeightPictureFile());

    const std::string output = runBuilder(copy.string());
    EXPECT_NE(output.find("real Earth built"), std::string::npos) << output;
    EXPECT_NE(output.find(" 2 written"), std::string::npos) << output; // the area and the stamp
    EXPECT_EQ(readFileBytes(copy / "Terrain/alps.dem"), good);
    EXPECT_EQ(fs::last_write_time(copy / earthHeightPictureFile()), pictureTime);
    EXPECT_FALSE(fs::exists(copy / "cubemaps/Earthcube03.jpg"));
    EXPECT_TRUE(fs::exists(copy / "cubemaps/Marscube03.jpg"));

    // Nothing changed since: the cube pictures the engine makes next stay.
    writeText(copy / "cubemaps/Earthcube03.jpg", "new");
    const std::string again = runBuilder(copy.string());
    EXPECT_NE(again.find("real Earth up to date"), std::string::npos) << again;
    EXPECT_TRUE(fs::exists(copy / "cubemaps/Earthcube03.jpg"));
}

// Another relief scale in the planet list gives another height picture, in
// which the same ground reads the same height.
TEST_F(BuiltRealEarth, HeightPictureFollowsTheEarthsHeight)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path copy = copyOfBuild(dir);
    writeText(copy / "xml/planets.xml",
              "<SOLARSYSTEM><PLANET NAME=\"Earth\" RADIUS=\"6378000\" HEIGHT=\"4000\"/></SOLARSYSTEM>");
    const std::string output = runBuilder(copy.string());
    EXPECT_NE(output.find("real Earth built (relief height 4000 m)"), std::string::npos) << output;

    CImage before, after;
    ASSERT_TRUE(before.load(path(earthHeightPictureFile()).string(), false));
    ASSERT_TRUE(after.load((copy / earthHeightPictureFile()).string(), false));
    // The Sahara's few hundred metres: twice the grey steps, the same height.
    const double atEight = pictureHeight(before, 10.0, 22.0, kEarthHeight);
    const double atFour = pictureHeight(after, 10.0, 22.0, 4000.0);
    EXPECT_NEAR(atFour, atEight, kEarthHeight / 128.0);
    EXPECT_GT(atFour, 100.0);
    before.release();
    after.release();
}

} // namespace
