#include "terrain/BtReader.h"
#include "terrain/TerrainArea.h"
#include "terrain/TerrainAreaLoader.h"

#include "ElevationFixtures.h"
#include "common/MessageCapture.h"
#include "scene/C3DBase.h"

#include <QDomDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

class BtReaderTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir.path() + "/").toStdString() + name; }
    QTemporaryDir dir;
};

bool readBytes(TerrainArea& area, const std::string& bytes)
{
    return readBTData(area, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// 3 columns of 4 samples, each different; column-major like the file.
BtFile smallGrid(const std::string& version)
{
    BtFile bt;
    bt.version = version;
    bt.columns = 3;
    bt.rows = 4;
    // The outer edges of the cells: samples every quarter degree from
    // (10.375, 45.625) to (10.875, 46.375).
    bt.left = 10.25;
    bt.right = 11.0;
    bt.bottom = 45.5;
    bt.top = 46.5;
    for (int c = 0; c < bt.columns; ++c)
        for (int r = 0; r < bt.rows; ++r)
            bt.samples.push_back(100 * c + r - 5);
    return bt;
}

TEST_F(BtReaderTest, HeaderLayoutsOfEveryVersionGiveTheSameGrid)
{
    for (const char* version : {"1.0", "1.1", "1.2", "1.3"}) {
        const BtFile bt = smallGrid(version);
        TerrainArea area;
        ASSERT_TRUE(readBytes(area, bt.bytes())) << version;
        EXPECT_EQ(area.size(), std::make_pair(3, 4)) << version;
        EXPECT_FALSE(area.isUTM) << version;
        EXPECT_FALSE(area.floatSamples) << version;
        // Values that a 32-bit float holds exactly, so version 1.0 agrees too.
        // The area spans the outermost sample centres, half a cell inside.
        EXPECT_DOUBLE_EQ(area.left, 10.375) << version;
        EXPECT_DOUBLE_EQ(area.right, 10.875) << version;
        EXPECT_DOUBLE_EQ(area.bottom, 45.625) << version;
        EXPECT_DOUBLE_EQ(area.top, 46.375) << version;
        EXPECT_EQ(area.corners[0], std::make_pair(10.375, 45.625)) << version;
        EXPECT_EQ(area.corners[2], std::make_pair(10.875, 46.375)) << version;
        EXPECT_DOUBLE_EQ(area.gridStepX, 0.25) << version;
        EXPECT_DOUBLE_EQ(area.gridStepY, 0.25) << version;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 4; ++r)
                EXPECT_EQ(area.sample(c, r), 100 * c + r - 5) << version << " " << c << "," << r;
        EXPECT_EQ(area.minHeight, -5.0f);
        EXPECT_EQ(area.maxHeight, 198.0f);
    }
}

struct SampleKind {
    bool floats;
    int bytesPerSample;
    double written;
    double expected;
};

TEST_F(BtReaderTest, SampleKinds)
{
    const SampleKind kinds[] = {
        {false, 2, -1234, -1234},         {false, 4, 1234, 1234},
        {false, 4, 40000, 40000 - 65536}, // integer grids keep 16 bits
        {true, 4, 40000.5, 40000.5}, // float grids keep the value
        {true, 4, -0.25, -0.25},
    };
    for (const SampleKind& k : kinds) {
        for (const char* version : {"1.0", "1.3"}) {
            BtFile bt = smallGrid(version);
            bt.floats = k.floats;
            bt.bytesPerSample = k.bytesPerSample;
            bt.samples[5] = k.written; // column 1, row 1
            TerrainArea area;
            ASSERT_TRUE(readBytes(area, bt.bytes()));
            EXPECT_EQ(area.floatSamples, k.floats);
            EXPECT_DOUBLE_EQ(area.sample(1, 1), k.expected) << version << " " << k.written;
            EXPECT_DOUBLE_EQ(area.sample(2, 3), 198) << version << " " << k.written;
        }
    }
}

struct UtmCase {
    const char* version;
    int utmFlag;
    int zone;
    bool utm;
};

TEST_F(BtReaderTest, UtmFlagsByVersion)
{
    const UtmCase cases[] = {
        {"1.0", 1, 13, true},
        {"1.1", 1, -33, true},
        {"1.2", 0, 13, false},
        // 1.3 has no UTM flag: a zone means UTM, zone 0 geographic whatever the
        // units field (written where the flag used to be) says.
        {"1.3", 0, 13, true},
        {"1.3", 1, 0, false},
    };
    for (const UtmCase& u : cases) {
        BtFile bt = smallGrid(u.version);
        bt.utmFlag = u.utmFlag;
        bt.zone = u.zone;
        // Cells of 30 m (whole metres a 32-bit float keeps, so that version
        // 1.0 agrees too); the corners are the outermost cell centres.
        bt.left = 499985.0;
        bt.right = 500075.0;
        bt.bottom = 4399985.0;
        bt.top = 4400105.0;
        TerrainArea area;
        ASSERT_TRUE(readBytes(area, bt.bytes()));
        EXPECT_EQ(area.isUTM, u.utm) << u.version << " " << u.zone;
        EXPECT_EQ(area.utmZone, u.zone);
        if (u.utm) {
            EXPECT_EQ(area.utmCorners[0], std::make_pair(500000, 4400000)) << u.version;
            EXPECT_EQ(area.utmCorners[1], std::make_pair(500000, 4400090)) << u.version;
            EXPECT_EQ(area.utmCorners[2], std::make_pair(500060, 4400090)) << u.version;
            EXPECT_EQ(area.utmCorners[3], std::make_pair(500060, 4400000)) << u.version;
            EXPECT_DOUBLE_EQ(area.gridWest, 500000.0) << u.version;
            EXPECT_DOUBLE_EQ(area.gridSouth, 4400000.0) << u.version;
        }
    }
}

TEST_F(BtReaderTest, RefusesUnknownVersionsAndMissingFiles)
{
    TerrainArea area;
    for (const char* version : {"1.4", "2.0", "1.", "X.Y"}) {
        BtFile bt = smallGrid("1.3");
        std::string bytes = bt.bytes();
        bytes.replace(7, 3, std::string(version).append(3, ' ').substr(0, 3));
        EXPECT_FALSE(readBytes(area, bytes)) << version;
    }
    EXPECT_FALSE(readBytes(area, "binterr1."));
    EXPECT_FALSE(readBytes(area, ""));
    EXPECT_FALSE(readBT(area, path("missing.bt")));
    EXPECT_FALSE(area.hasSamples());
}

// Damaged files: each is refused, before anything is allocated for it, with a
// warning naming the file and the fault.
TEST_F(BtReaderTest, DamagedFilesAreRefusedNamingFileAndFault)
{
    struct Damage {
        const char* what;
        std::function<void(BtFile&)> damage;
        const char* message;
    };
    const Damage cases[] = {
        {"cut inside the header", [](BtFile& b) { b.truncateTo = 100; },
         "it ends inside its header (100 of 256 bytes)"},
        {"cut inside the samples", [](BtFile& b) { b.truncateTo = 256 + 2 * 5 + 1; },
         "its header declares 3 x 4 samples of 2 bytes, more than the file holds"},
        {"16384 x 16384 samples in a small file",
         [](BtFile& b) {
             b.columns = 16384;
             b.rows = 16384;
         },
         "its header declares 16384 x 16384 samples of 2 bytes, more than the file holds"},
        {"no columns", [](BtFile& b) { b.columns = 0; }, "its header declares 0 x 4 samples"},
        {"negative rows", [](BtFile& b) { b.rows = -1; }, "its header declares 3 x -1 samples"},
        {"huge grid", [](BtFile& b) { b.columns = b.rows = 2000000000; },
         "its header declares 2000000000 x 2000000000 samples of 2 bytes, more than the file holds"},
        {"float flag on 16-bit data",
         [](BtFile& b) {
             b.floats = true;
             b.bytesPerSample = 2;
         },
         "its header declares float samples of 2 bytes"},
        {"three bytes per sample", [](BtFile& b) { b.bytesPerSample = 3; }, "its header declares 3 bytes per sample"},
        {"empty extents", [](BtFile& b) { b.right = b.left; }, "its extents are empty or no numbers"},
    };
    for (const Damage& d : cases) {
        BtFile bt = smallGrid("1.3");
        d.damage(bt);
        MessageCapture cap;
        TerrainArea area;
        const std::string bytes = bt.bytes();
        EXPECT_FALSE(readBTData(area, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), "bad.bt"))
            << d.what;
        EXPECT_FALSE(area.hasSamples()) << d.what;
        EXPECT_TRUE(cap.containsPart(std::string("BT file bad.bt refused: ") + d.message))
            << d.what << "\n"
            << (cap.messages().empty() ? std::string() : cap.messages().back());
    }
    // Samples read as the other kind: the header's float flag says the
    // opposite of what was written. Integers read as floats are huge or,
    // for every height below 8 388 608, subnormal numbers; floats read as
    // integers are numbers of a billion and more.
    struct Misread {
        const char* what;
        bool writtenAsFloats;
        std::function<void(BtFile&)> values;
        const char* message;
    };
    const Misread misreads[] = {
        {"integers near 0x7F000000 flagged as floats", false,
         [](BtFile& b) {
             for (double& v : b.samples)
                 v = 0x7F000000 + v; // bit patterns of floats near 1.7e38
         },
         "12 samples are no heights (float flag on integer data?)"},
        // The negative ones read as NaN, taken for voids; the other 8 are
        // subnormal.
        {"32-bit heights flagged as floats", false, [](BtFile&) {},
         "8 samples are no heights (float flag on integer data?)"},
        {"floats without the float flag", true, [](BtFile&) {}, "12 samples are no heights (floats read as integers?)"},
    };
    for (const Misread& m : misreads) {
        BtFile bt = smallGrid("1.3");
        bt.bytesPerSample = 4;
        bt.floats = m.writtenAsFloats;
        m.values(bt);
        std::string bytes = bt.bytes();
        bytes[20] = m.writtenAsFloats ? 0 : 1; // the float flag
        MessageCapture cap;
        TerrainArea area;
        EXPECT_FALSE(readBTData(area, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), "misread.bt"))
            << m.what;
        EXPECT_TRUE(cap.containsPart(std::string("BT file misread.bt refused: ") + m.message))
            << m.what << "\n"
            << (cap.messages().empty() ? std::string() : cap.messages().back());
    }
}

// Voids: -32768 in integer files, -32768 and huge negative numbers (and
// non-numbers) in float files. None becomes a height.
TEST_F(BtReaderTest, VoidsAreFilledFromTheirNeighboursAndCounted)
{
    for (bool floats : {false, true}) {
        BtFile bt = smallGrid("1.3");
        bt.floats = floats;
        bt.bytesPerSample = floats ? 4 : 2;
        bt.samples[5] = -32768; // (1, 1)
        if (floats) {
            bt.samples[6] = -3.4028234663852886e38; // (1, 2)
            bt.samples[0] = std::nan(""); // (0, 0)
        }
        MessageCapture cap;
        TerrainArea area;
        const std::string bytes = bt.bytes();
        ASSERT_TRUE(readBTData(area, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), "v.bt"));
        EXPECT_EQ(area.countVoids(), 0u);
        EXPECT_GE(area.minHeight, -5.0f) << floats;
        EXPECT_NEAR(area.sample(1, 1), 100 * 1 + 1 - 5, 101) << floats;
        EXPECT_TRUE(cap.containsPart(floats ? "BT file v.bt: 3 void samples filled from their neighbours, 0 left"
                                            : "BT file v.bt: 1 void samples filled from their neighbours, 0 left"))
            << floats;
    }
}

TEST_F(BtReaderTest, ReadsFromAFile)
{
    writeFile(path("a.bt"), smallGrid("1.2").bytes());
    TerrainArea area;
    ASSERT_TRUE(readBT(area, path("a.bt")));
    EXPECT_EQ(area.sample(2, 1), 196);
}

// --- GDAL writes the files, GDAL and our reader read them back --------------

class BtAgainstGdal : public BtReaderTest {
protected:
    void SetUp() override
    {
        if (!haveGdal())
            GTEST_SKIP() << "GDAL command-line tools not installed";
        std::ofstream asc(path("grid.asc"));
        asc << "ncols 13\nnrows 11\nxllcorner -105.0125\nyllcorner 39.9875\ncellsize 0.0025\n";
        for (int row = 10; row >= 0; --row)
            for (int c = 0; c < 13; ++c)
                asc << (-20 + 7 * c + 13 * row) * (c % 2 ? 1.0 : 1.5) + (c == 5 ? 0.25 : 0.0) << (c == 12 ? "\n" : " ");
    }

    // Every pixel of GDAL's XYZ dump (cell centres) lies on one of our samples,
    // within a tenth of a cell, and holds its height.
    void expectSameSamples(const TerrainArea& area, const std::string& xyzPath)
    {
        const std::vector<XyzPoint> points = readXyz(xyzPath);
        ASSERT_EQ(points.size(), static_cast<std::size_t>(area.columns) * area.rows);
        for (const XyzPoint& p : points) {
            const double u = (p.x - area.gridWest) / area.gridStepX;
            const double v = (p.y - area.gridSouth) / area.gridStepY;
            const int c = static_cast<int>(std::lround(u));
            const int r = static_cast<int>(std::lround(v));
            EXPECT_NEAR(u, c, 0.1);
            EXPECT_NEAR(v, r, 0.1);
            EXPECT_NEAR(area.sample(c, r), p.z, 1e-4) << c << ", " << r;
        }
    }
};

TEST_F(BtAgainstGdal, EverySampleType)
{
    for (const char* type : {"Int16", "Int32", "Float32"}) {
        const std::string bt = path(std::string("g") + type + ".bt");
        const std::string xyz = path(std::string("g") + type + ".xyz");
        ASSERT_TRUE(
            run(std::string("gdal_translate -a_srs EPSG:4267 -of BT -ot ") + type + " " + path("grid.asc") + " " + bt));
        ASSERT_TRUE(run("gdal_translate -of XYZ " + bt + " " + xyz));
        TerrainArea area;
        ASSERT_TRUE(readBT(area, bt)) << type;
        EXPECT_EQ(area.size(), std::make_pair(13, 11));
        EXPECT_EQ(area.floatSamples, std::string(type) == "Float32");
        EXPECT_FALSE(area.isUTM);
        // The outer edges are -105.0125 and 40.015; the samples half a cell in.
        EXPECT_NEAR(area.left, -105.0125 + 0.00125, 1e-9);
        EXPECT_NEAR(area.top, 40.015 - 0.00125, 1e-9);
        expectSameSamples(area, xyz);
    }
}

TEST_F(BtAgainstGdal, UtmTakesItsZoneFromThePrjBesideIt)
{
    ASSERT_TRUE(
        run("gdalwarp -s_srs EPSG:4267 -t_srs EPSG:26713 -tr 30 30 -r near " + path("grid.asc") + " " + path("u.tif")));
    ASSERT_TRUE(run("gdal_translate -of BT -ot Float32 " + path("u.tif") + " " + path("u.bt")));
    ASSERT_TRUE(run("gdal_translate -of XYZ " + path("u.bt") + " " + path("u.xyz")));
    // GDAL writes the northern zone 13 as -13 in the header, sets the flag for
    // an external projection and writes the zone into u.prj: that one counts.
    std::string bytes = readFile(path("u.bt"));
    ASSERT_EQ(static_cast<std::int16_t>((unsigned char)bytes[24] | ((unsigned char)bytes[25] << 8)), -13);
    TerrainArea area;
    ASSERT_TRUE(readBT(area, path("u.bt")));
    EXPECT_TRUE(area.isUTM);
    EXPECT_EQ(area.utmZone, 13);
    EXPECT_EQ(area.ellipsoidMajor, TerrainArea::clarke1866Major);
    EXPECT_EQ(area.utmCorners[0].first, static_cast<int>(std::trunc(area.left)));
    EXPECT_EQ(area.utmCorners[2].second, static_cast<int>(std::trunc(area.top)));
    expectSameSamples(area, path("u.xyz"));

    // Without the .prj the header's zone is all there is (GDAL too reads it
    // as a southern zone then); a warning says the .prj is missing.
    std::remove(path("u.prj").c_str());
    TerrainArea bare;
    {
        MessageCapture missing;
        ASSERT_TRUE(readBT(bare, path("u.bt")));
        EXPECT_TRUE(missing.containsPart("BT file " + path("u.bt") +
                                         " says its projection is in a .prj beside it, and there is none: the "
                                         "header's zone -13 is taken"));
    }
    EXPECT_EQ(bare.utmZone, -13);

    // Any ellipsoid the .prj names is the one the grid is projected on.
    writeFile(path("u.prj"),
              "PROJCS[\"ED50 / UTM zone 13N\",GEOGCS[\"ED50\",DATUM[\"European_Datum_1950\","
              "SPHEROID[\"International 1924\",6378388,297]]],PROJECTION[\"Transverse_Mercator\"],"
              "PARAMETER[\"latitude_of_origin\",0],PARAMETER[\"central_meridian\",-105],"
              "PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],"
              "PARAMETER[\"false_northing\",0],UNIT[\"metre\",1]]");
    TerrainArea international;
    ASSERT_TRUE(readBT(international, path("u.bt")));
    EXPECT_EQ(international.utmZone, 13);
    EXPECT_EQ(international.ellipsoidMajor, 6378388.0);
    EXPECT_NEAR(international.ellipsoidMinor, 6378388.0 * (1.0 - 1.0 / 297.0), 1e-6);

    // A .prj of another projection is refused rather than guessed at.
    writeFile(path("u.prj"), "PROJCS[\"Lambert\",GEOGCS[\"WGS 84\"],PROJECTION[\"Lambert_Conformal_Conic_2SP\"]]");
    MessageCapture cap;
    TerrainArea lambert;
    EXPECT_FALSE(readBT(lambert, path("u.bt")));
    EXPECT_TRUE(
        cap.containsPart("BT file " + path("u.bt") + " refused: its .prj holds no geographic system and no UTM zone"));
}

// A single column or row of cells, as GDAL writes it: the planet takes the
// area (its cells give it a width) and finds GDAL's heights at GDAL's places.
TEST_F(BtAgainstGdal, OneColumnAndOneRowGridsServeTheirCells)
{
    struct Shape {
        const char* name;
        const char* options;
    };
    const Shape shapes[] = {
        {"one_column", "-a_srs EPSG:4267 -outsize 1 11"},
        {"one_row", "-a_srs EPSG:4267 -outsize 13 1"},
        {"one_utm_column", "-outsize 1 9"},
    };
    ASSERT_TRUE(
        run("gdalwarp -s_srs EPSG:4267 -t_srs EPSG:26713 -tr 30 30 -r near " + path("grid.asc") + " " + path("u.tif")));
    for (const Shape& shape : shapes) {
        const std::string source =
            std::string(shape.name).find("utm") != std::string::npos ? path("u.tif") : path("grid.asc");
        const std::string bt = path(std::string(shape.name) + ".bt");
        ASSERT_TRUE(run(std::string("gdal_translate -of BT -ot Float32 ") + shape.options + " " + source + " " + bt));
        ASSERT_TRUE(run("gdal_translate -of XYZ " + bt + " " + path("s.xyz")));
        QDomDocument document;
        QDomElement element = document.createElement("DEM");
        element.setAttribute("FILENAME", QString::fromStdString(bt));
        element.setAttribute("NAME", shape.name);
        C3DBase planet;
        const TerrainAreaPlanet earth{1 << 23, 6370000.0, 8000.0};
        MessageCapture cap;
        LoadedTerrainArea loaded = readTerrainArea(&planet, earth, element);
        ASSERT_TRUE(loaded.area) << shape.name << ": " << (cap.messages().empty() ? "" : cap.messages().back());
        const TerrainArea& area = *loaded.area;
        const double lowering = std::min(std::ldexp(0.5, areaSampleLevel(area, earth.faceResolution)), 50.0);
        const std::vector<XyzPoint> points = readXyz(path("s.xyz"));
        ASSERT_EQ(points.size(), static_cast<std::size_t>(area.columns) * area.rows) << shape.name;
        for (const XyzPoint& p : points) {
            double longitude = p.x, latitude = p.y;
            if (area.isUTM) {
                ASSERT_EQ(area.utm.inverse(p.x, p.y, &longitude, &latitude), 0);
                longitude *= 180.0 / 3.14159265358979323846;
                latitude *= 180.0 / 3.14159265358979323846;
            }
            const double expected = (p.z > -50.0 && p.z <= 0.0) ? p.z - lowering : p.z;
            EXPECT_TRUE(area.boxContains(longitude, latitude)) << shape.name << " at " << p.x << ", " << p.y;
            EXPECT_NEAR(area.heightAt(longitude, latitude), expected, 1e-3)
                << shape.name << " at " << p.x << ", " << p.y;
        }
    }
}

} // namespace
