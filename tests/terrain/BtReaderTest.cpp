/*
 * Checks the BT elevation reader against byte images built with BtFile. Each image goes to
 * readBTData directly, or through a file in a per-test temporary directory via readBT. The
 * resulting TerrainArea is checked for grid size, bounds, corners, samples, UTM settings and
 * height range across header versions 1.0 to 1.3, sample types, and truncated or malformed input.
 * The BtAgainstGdal fixture has GDAL's command-line tools write BT files from an ASCII grid and
 * dump them as XYZ, then compares every pixel with the reader's sample; it is skipped where the
 * tools are missing.
 */
#include "terrain/BtReader.h"
#include "terrain/TerrainArea.h"

#include "ElevationFixtures.h"
#include "common/MessageCapture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

class BtReaderTest : public ::testing::Test {
protected:
    // QTemporaryDir removes its directory when the fixture is destroyed, so each test starts with
    // an empty one.
    std::string path(const std::string& name) const { return (dir.path() + "/").toStdString() + name; }
    QTemporaryDir dir;
};

bool readBytes(TerrainArea& area, const std::string& bytes) {
    // Passes the length explicitly, so the zero bytes that fill the header are read as data.
    return readBTData(area, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// 3 columns of 4 samples, each different; column-major like the file.
BtFile smallGrid(const std::string& version) {
    // The value 100*c + r - 5 makes every position distinct: column 0 holds -5 to -2, column 1
    // holds 95 to 98, and column 2 holds 195 to 198. Samples are pushed column by column, so index
    // 4*c + r holds (c, r); samples[5] is column 1, row 1.
    BtFile bt;
    bt.version = version;
    bt.columns = 3;
    bt.rows = 4;
    bt.left = 10.25;
    bt.right = 10.75;
    bt.bottom = 45.5;
    bt.top = 46.0;
    for (int c = 0; c < bt.columns; ++c)
        for (int r = 0; r < bt.rows; ++r)
            bt.samples.push_back(100 * c + r - 5);
    return bt;
}

TEST_F(BtReaderTest, HeaderLayoutsOfEveryVersionGiveTheSameGrid) {
    for (const char* version : {"1.0", "1.1", "1.2", "1.3"}) {
        const BtFile bt = smallGrid(version);
        TerrainArea area;
        ASSERT_TRUE(readBytes(area, bt.bytes())) << version;
        EXPECT_EQ(area.size(), std::make_pair(3, 4)) << version;
        EXPECT_FALSE(area.isUTM) << version;
        EXPECT_FALSE(area.floatSamples) << version;
        // Values that a 32-bit float holds exactly, so version 1.0 agrees too.
        EXPECT_DOUBLE_EQ(area.left, 10.25) << version;
        EXPECT_DOUBLE_EQ(area.right, 10.75) << version;
        EXPECT_DOUBLE_EQ(area.bottom, 45.5) << version;
        EXPECT_DOUBLE_EQ(area.top, 46.0) << version;
        EXPECT_EQ(area.corners[0], std::make_pair(10.25, 45.5)) << version;
        EXPECT_EQ(area.corners[2], std::make_pair(10.75, 46.0)) << version;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 4; ++r)
                EXPECT_EQ(area.sample(c, r), 100 * c + r - 5) << version << " " << c << "," << r;
        // The lowest sample is column 0, row 0 (-5); the highest is column 2, row 3 (198).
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

TEST_F(BtReaderTest, SampleKinds) {
    // 40000 does not fit in 16 bits, so as a 4-byte integer it reads back as 40000 - 65536 =
    // -25536. Checking the last sample as well shows the sample width was honoured, since a wrong
    // width would shift every later sample.
    const SampleKind kinds[] = {
        {false, 2, -1234, -1234},
        {false, 4, 1234, 1234},
        {false, 4, 40000, 40000 - 65536},   // integer grids keep 16 bits
        {true, 4, 40000.5, 40000.5},        // float grids keep the value
        {true, 4, -0.25, -0.25},
    };
    for (const SampleKind& k : kinds) {
        for (const char* version : {"1.0", "1.3"}) {
            BtFile bt = smallGrid(version);
            bt.floats = k.floats;
            bt.bytesPerSample = k.bytesPerSample;
            bt.samples[5] = k.written;   // column 1, row 1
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

TEST_F(BtReaderTest, UtmFlagsByVersion) {
    // For 1.0 to 1.2 the flag decides, and a negative zone with the flag set is still UTM. The UTM
    // corners are the bounds truncated to integers, in the order SW, NW, NE, SE; for example,
    // 500000.75 becomes 500000.
    const UtmCase cases[] = {
        {"1.0", 1, 13, true}, {"1.1", 1, -33, true}, {"1.2", 0, 13, false},
        // 1.3 has no UTM flag: a zone means UTM, zone 0 geographic whatever the
        // units field (written where the flag used to be) says.
        {"1.3", 0, 13, true}, {"1.3", 1, 0, false},
    };
    for (const UtmCase& u : cases) {
        BtFile bt = smallGrid(u.version);
        bt.utmFlag = u.utmFlag;
        bt.zone = u.zone;
        // Fractions a 32-bit float keeps, so that version 1.0 agrees too.
        bt.left = 500000.75;
        bt.right = 500060.25;
        bt.bottom = 4400000.5;
        bt.top = 4400090.5;
        TerrainArea area;
        ASSERT_TRUE(readBytes(area, bt.bytes()));
        EXPECT_EQ(area.isUTM, u.utm) << u.version << " " << u.zone;
        EXPECT_EQ(area.utmZone, u.zone);
        if (u.utm) {
            EXPECT_EQ(area.utmCorners[0], std::make_pair(500000, 4400000)) << u.version;
            EXPECT_EQ(area.utmCorners[1], std::make_pair(500000, 4400090)) << u.version;
            EXPECT_EQ(area.utmCorners[2], std::make_pair(500060, 4400090)) << u.version;
            EXPECT_EQ(area.utmCorners[3], std::make_pair(500060, 4400000)) << u.version;
        }
    }
}

TEST_F(BtReaderTest, RefusesUnknownVersionsAndMissingFiles) {
    TerrainArea area;
    for (const char* version : {"1.4", "2.0", "1.", "X.Y"}) {
        BtFile bt = smallGrid("1.3");
        std::string bytes = bt.bytes();
        // Overwrites the three version characters after "binterr", padding short versions with
        // blanks and cutting long ones to three, so "1." becomes "1. ". The rest of the header
        // stays valid 1.3 data, so only the version can cause the refusal.
        bytes.replace(7, 3, std::string(version).append(3, ' ').substr(0, 3));
        EXPECT_FALSE(readBytes(area, bytes)) << version;
    }
    // A nine-byte buffer and an empty one are both shorter than the header. The same area is
    // reused throughout, so the final check shows that no refused read left samples behind.
    EXPECT_FALSE(readBytes(area, "binterr1."));
    EXPECT_FALSE(readBytes(area, ""));
    EXPECT_FALSE(readBT(area, path("missing.bt")));
    EXPECT_FALSE(area.hasSamples());
}

TEST_F(BtReaderTest, ShortFileKeepsNoDataForWhatIsMissing) {
    BtFile bt = smallGrid("1.3");
    // The 256-byte header plus five 2-byte samples and one more byte. Column 0 and column 1, row 0
    // (95) are whole; everything from the sixth sample onward is missing.
    bt.truncateTo = 256 + 2 * 5 + 1;   // five samples and half of the sixth
    TerrainArea area;
    ASSERT_TRUE(readBytes(area, bt.bytes()));
    EXPECT_EQ(area.sample(1, 0), 95);
    EXPECT_EQ(area.sample(1, 1), TerrainArea::noData);
    EXPECT_EQ(area.sample(2, 3), TerrainArea::noData);
    // The minimum is -30000 rather than -5, the lowest sample read; the maximum is the last whole
    // sample, 95.
    EXPECT_EQ(area.minHeight, -30000.0f);
    EXPECT_EQ(area.maxHeight, 95.0f);
}

TEST_F(BtReaderTest, HeaderAskingForAnImpossibleGridIsRefused) {
    // Zero and negative sizes are refused, and so is 2000000000 x 2000000000, whose product far
    // exceeds a 32-bit int.
    for (auto [columns, rows] : {std::pair{0, 4}, {-3, 4}, {3, -1}, {2000000000, 2000000000}}) {
        BtFile bt = smallGrid("1.3");
        bt.columns = columns;
        bt.rows = rows;
        MessageCapture cap;
        TerrainArea area;
        EXPECT_FALSE(readBytes(area, bt.bytes())) << columns << " x " << rows;
        EXPECT_FALSE(area.hasSamples());
        EXPECT_TRUE(cap.containsPart("is empty or too large"));
    }
}

TEST_F(BtReaderTest, ReadsFromAFile) {
    writeFile(path("a.bt"), smallGrid("1.2").bytes());
    TerrainArea area;
    ASSERT_TRUE(readBT(area, path("a.bt")));
    EXPECT_EQ(area.sample(2, 1), 196);
}

// --- GDAL writes the files, GDAL and our reader read them back --------------

class BtAgainstGdal : public BtReaderTest {
protected:
    // Writes a 13 x 11 ASCII grid of 0.0025-degree cells, top row first, since that format lists
    // rows from north to south. Even columns are scaled by 1.5 and column 5 gets an extra 0.25, so
    // some samples carry fractions.
    void SetUp() override {
        if (!haveGdal())
            GTEST_SKIP() << "GDAL command-line tools not installed";
        std::ofstream asc(path("grid.asc"));
        asc << "ncols 13\nnrows 11\nxllcorner -105.0125\nyllcorner 39.9875\ncellsize 0.0025\n";
        for (int row = 10; row >= 0; --row)
            for (int c = 0; c < 13; ++c)
                asc << (-20 + 7 * c + 13 * row) * (c % 2 ? 1.0 : 1.5) + (c == 5 ? 0.25 : 0.0)
                    << (c == 12 ? "\n" : " ");
    }

    // Every pixel of GDAL's XYZ dump equals our sample under it.
    void expectSameSamples(const TerrainArea& area, const std::string& xyzPath) {
        // Each XYZ line is a pixel centre, so flooring its offset from the lower-left corner over
        // the cell size gives the column and row; for example, x = left + dx/2 lands in column 0.
        const std::vector<XyzPoint> points = readXyz(xyzPath);
        ASSERT_EQ(points.size(), static_cast<std::size_t>(area.columns) * area.rows);
        const double dx = (area.right - area.left) / area.columns;
        const double dy = (area.top - area.bottom) / area.rows;
        for (const XyzPoint& p : points) {
            const int c = static_cast<int>(std::floor((p.x - area.left) / dx));
            const int r = static_cast<int>(std::floor((p.y - area.bottom) / dy));
            EXPECT_NEAR(area.sample(c, r), p.z, 1e-4) << c << ", " << r;
        }
    }
};

TEST_F(BtAgainstGdal, EverySampleType) {
    for (const char* type : {"Int16", "Int32", "Float32"}) {
        const std::string bt = path(std::string("g") + type + ".bt");
        const std::string xyz = path(std::string("g") + type + ".xyz");
        ASSERT_TRUE(run(std::string("gdal_translate -a_srs EPSG:4267 -of BT -ot ") + type + " " + path("grid.asc") +
                        " " + bt));
        ASSERT_TRUE(run("gdal_translate -of XYZ " + bt + " " + xyz));
        TerrainArea area;
        ASSERT_TRUE(readBT(area, bt)) << type;
        EXPECT_EQ(area.size(), std::make_pair(13, 11));
        EXPECT_EQ(area.floatSamples, std::string(type) == "Float32");
        EXPECT_FALSE(area.isUTM);
        EXPECT_NEAR(area.left, -105.0125, 1e-9);
        // The top is 39.9875 + 11 * 0.0025 = 40.015.
        EXPECT_NEAR(area.top, 40.015, 1e-9);
        expectSameSamples(area, xyz);
    }
}

TEST_F(BtAgainstGdal, Utm) {
    // Nearest-neighbour resampling keeps only values that occur in the source grid.
    ASSERT_TRUE(run("gdalwarp -s_srs EPSG:4267 -t_srs EPSG:26713 -tr 30 30 -r near " + path("grid.asc") + " " +
                    path("u.tif")));
    ASSERT_TRUE(run("gdal_translate -of BT -ot Float32 " + path("u.tif") + " " + path("u.bt")));
    ASSERT_TRUE(run("gdal_translate -of XYZ " + path("u.bt") + " " + path("u.xyz")));
    // GDAL 3.6 writes the northern zone 13 as -13 (and then relies on its .prj
    // file); put the zone the format means.
    std::string bytes = readFile(path("u.bt"));
    // Reads the zone as the little-endian 16-bit value at offset 24, where BtFile also writes it.
    if (static_cast<std::int16_t>((unsigned char)bytes[24] | ((unsigned char)bytes[25] << 8)) == -13)
        bytes[24] = 13, bytes[25] = 0;
    writeFile(path("u.bt"), bytes);
    TerrainArea area;
    ASSERT_TRUE(readBT(area, path("u.bt")));
    EXPECT_TRUE(area.isUTM);
    EXPECT_EQ(area.utmZone, 13);
    EXPECT_EQ(area.utmCorners[0].first, static_cast<int>(std::trunc(area.left)));
    EXPECT_EQ(area.utmCorners[2].second, static_cast<int>(std::trunc(area.top)));
    expectSameSamples(area, path("u.xyz"));
}

}  // namespace
