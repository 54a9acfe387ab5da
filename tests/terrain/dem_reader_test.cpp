#include "terrain/DemReader.h"
#include "terrain/TerrainArea.h"

#include "ElevationFixtures.h"
#include "common/MessageCapture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

class DemReaderTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir.path() + "/").toStdString() + name; }
    QTemporaryDir dir;
};

// Elevation pattern that differs in every cell of a small grid.
int pattern(int c, int r)
{
    return 100 + 7 * c + 13 * r;
}

void putField(std::string& text, std::size_t offset, const std::string& field)
{
    text.replace(offset, field.size(), field);
}

TEST_F(DemReaderTest, FindsTheFirstProfileAfterEitherHeaderForm)
{
    for (std::size_t start : {864u, 1024u, 893u}) {
        DemFile dem = DemFile::geographic(10.0, 45.0, 4, 5, 3.0, pattern);
        dem.dataStart = start;
        TerrainArea area;
        ASSERT_TRUE(readDEMData(area, dem.text())) << start;
        EXPECT_EQ(area.size(), std::make_pair(4, 5)) << start;
        EXPECT_EQ(area.sample(3, 4), pattern(3, 4)) << start;
        EXPECT_EQ(area.sample(0, 0), pattern(0, 0)) << start;
    }
}

TEST_F(DemReaderTest, RefusesFilesWithoutARecognisableFirstProfile)
{
    DemFile dem = DemFile::geographic(10.0, 45.0, 2, 2, 3.0, pattern);
    std::string text = dem.text();
    putField(text, 1024, DemFile::integer(2)); // first record claims to be row 2
    TerrainArea area;
    MessageCapture cap;
    EXPECT_FALSE(readDEMData(area, text, "row2.dem"));
    EXPECT_TRUE(cap.containsPart("DEM file row2.dem refused: no profile starts where its header ends"));
    EXPECT_FALSE(readDEMData(area, "", "empty.dem"));
    EXPECT_TRUE(cap.containsPart("DEM file empty.dem refused: it ends inside its header (0 bytes)"));
    EXPECT_FALSE(readDEMData(area, text.substr(0, 500), "cut.dem"));
    EXPECT_TRUE(cap.containsPart("DEM file cut.dem refused: it ends inside its header (500 bytes)"));
    EXPECT_FALSE(readDEM(area, path("missing.dem")));
    EXPECT_FALSE(area.hasSamples());
}

TEST_F(DemReaderTest, ReadsFortranExponentsInCornersAndResolution)
{
    DemFile dem;
    dem.referenceSystem = 1;
    dem.zone = 13;
    dem.resolution[0] = dem.resolution[1] = 30;
    dem.minElevation = 1500;
    dem.maxElevation = 1600;
    dem.profiles = {{105600, 4500000, {1500, 1510}}, {105630, 4500000, {1520, 1530}}};
    std::string text = dem.text();
    const char* corners[] = {"0.1056D+06",  "0.4500D+07",   "0.1056D+06",  "0.450003D+07",
                             "0.10563D+06", "0.450003D+07", "0.10563D+06", "0.4500D+07"};
    for (int i = 0; i < 8; ++i)
        putField(text, 546 + 24 * i,
                 std::string(24, ' ').replace(24 - std::strlen(corners[i]), std::string::npos, corners[i]));
    putField(text, 816, "0.300000D+020.300000D+020.100000D+01");
    TerrainArea area;
    ASSERT_TRUE(readDEMData(area, text));
    EXPECT_TRUE(area.isUTM);
    EXPECT_EQ(area.utmZone, 13);
    EXPECT_EQ(area.utmCorners[0], std::make_pair(105600, 4500000));
    EXPECT_EQ(area.utmCorners[2], std::make_pair(105630, 4500030));
    EXPECT_DOUBLE_EQ(area.yResolution, 30.0);
    EXPECT_EQ(area.size(), std::make_pair(2, 2));
    EXPECT_EQ(area.sample(1, 1), 1530);
}

TEST_F(DemReaderTest, OneDegreeAtThreeArcSecondsSpans1201By1201)
{
    DemFile dem = DemFile::geographic(10.0, 45.0, 1201, 1201, 3.0, [](int c, int r) { return (c * 3 + r) % 1000; });
    TerrainArea area;
    ASSERT_TRUE(readDEMData(area, dem.text()));
    EXPECT_EQ(area.size(), std::make_pair(1201, 1201));
    EXPECT_FALSE(area.isUTM);
    EXPECT_EQ(area.utmZone, -1);
    EXPECT_DOUBLE_EQ(area.west(), 10.0);
    EXPECT_DOUBLE_EQ(area.east(), 11.0);
    EXPECT_DOUBLE_EQ(area.south(), 45.0);
    EXPECT_DOUBLE_EQ(area.north(), 46.0);
    EXPECT_EQ(area.sample(1200, 1200), (1200 * 3 + 1200) % 1000);
    EXPECT_EQ(area.sample(17, 400), (17 * 3 + 400) % 1000);
}

TEST_F(DemReaderTest, GeographicGridsFollowTheHeaderSpacing)
{
    // 9 arc-seconds: a grid sized at 1200 per degree would have 37 x 31 cells
    // with the data squeezed into the first profiles and rows.
    for (double spacing : {9.0, 1.0, 30.0}) {
        DemFile dem = DemFile::geographic(10.0, 45.0, 13, 11, spacing, pattern);
        TerrainArea area;
        ASSERT_TRUE(readDEMData(area, dem.text())) << spacing;
        EXPECT_EQ(area.size(), std::make_pair(13, 11)) << spacing;
        EXPECT_EQ(area.sample(12, 10), pattern(12, 10)) << spacing;
        EXPECT_EQ(area.sample(5, 7), pattern(5, 7)) << spacing;
    }
}

struct UnitCase {
    int elevationUnit;
    double zResolution;
    int raw;
    double expected;
    bool floats;
};

TEST_F(DemReaderTest, ElevationUnitsAndVerticalResolution)
{
    const UnitCase cases[] = {
        {1, 1.0, 1000, 304.8, true}, // feet
        {2, 1.0, 1000, 1000.0, false}, // metres in a 16-bit grid
        {2, 0.1, 12345, 1234.5, true}, // tenths of metres
        {1, 0.1, 1000, 30.48, true}, // tenths of feet
    };
    for (const UnitCase& u : cases) {
        DemFile dem = DemFile::geographic(10.0, 45.0, 2, 2, 3.0, [&](int, int) { return u.raw; });
        dem.elevationUnit = u.elevationUnit;
        dem.resolution[2] = u.zResolution;
        // The header states the true range, in the file's unit.
        dem.minElevation = dem.maxElevation = u.raw * u.zResolution;
        TerrainArea area;
        ASSERT_TRUE(readDEMData(area, dem.text()));
        EXPECT_EQ(area.floatSamples, u.floats) << u.raw;
        EXPECT_NEAR(area.sample(1, 1), u.expected, 1e-3) << u.raw;
        EXPECT_DOUBLE_EQ(area.zResolution, u.zResolution);
    }
}

TEST_F(DemReaderTest, FeetHeaderBoundsClampInMetres)
{
    DemFile dem = DemFile::geographic(10.0, 45.0, 2, 3, 3.0, [](int c, int r) { return 1000 + 500 * c + r; });
    dem.elevationUnit = 1;
    TerrainArea area;
    ASSERT_TRUE(readDEMData(area, dem.text()));
    EXPECT_NEAR(area.sample(0, 0), 304.8, 1e-3);
    EXPECT_NEAR(area.sample(1, 2), 1502 * 0.3048, 1e-3);
    EXPECT_NEAR(area.minHeight, 1000 * 0.3048 - 1, 1e-3);
    EXPECT_NEAR(area.maxHeight, 1502 * 0.3048 + 1, 1e-3);
}

// A void takes the height of one of the samples around it (eight neighbours).
void expectFilledFromNeighbours(const TerrainArea& area, const std::vector<std::vector<double>>& before, int c, int r)
{
    std::vector<double> around;
    for (int dc = -1; dc <= 1; ++dc)
        for (int dr = -1; dr <= 1; ++dr)
            if (c + dc >= 0 && r + dr >= 0 && c + dc < area.columns && r + dr < area.rows)
                around.push_back(before[c + dc][r + dr]);
    EXPECT_NE(std::find(around.begin(), around.end(), area.sample(c, r)), around.end()) << c << ", " << r;
}

TEST_F(DemReaderTest, ProfilesArePlacedByTheirStartingNorthing)
{
    DemFile dem = DemFile::geographic(10.0, 45.0, 2, 6, 3.0, pattern);
    // The second profile starts 3 samples north of the base and has 3 elevations.
    dem.profiles[1].y += 3 * 3.0;
    dem.profiles[1].elevations = {500, 501, 502};
    dem.maxElevation = 502;
    TerrainArea area;
    MessageCapture cap;
    ASSERT_TRUE(readDEMData(area, dem.text()));
    EXPECT_EQ(area.sample(1, 3), 500);
    EXPECT_EQ(area.sample(1, 5), 502);
    EXPECT_EQ(area.sample(0, 5), pattern(0, 5));
    // Rows 0 ... 2 of that column got no data: voids, filled from their neighbours.
    std::vector<std::vector<double>> before{{}, {-1, -1, -1, 500, 501, 502}};
    for (int r = 0; r < 6; ++r)
        before[0].push_back(pattern(0, r));
    for (int r = 0; r < 3; ++r)
        expectFilledFromNeighbours(area, before, 1, r);
    EXPECT_TRUE(cap.containsPart("3 void samples filled from their neighbours"));
}

TEST_F(DemReaderTest, ElevationsOutsideTheGridAreSkipped)
{
    DemFile dem = DemFile::geographic(10.0, 45.0, 3, 4, 3.0, pattern);
    dem.profiles[0].elevations.resize(40, 150); // runs far past the northern edge
    dem.profiles[1].y -= 2 * 3.0; // starts two rows south of the base
    dem.profiles[2].y += 1e9; // starts far north of the grid
    dem.maxElevation = 150;
    TerrainArea area;
    ASSERT_TRUE(readDEMData(area, dem.text()));
    EXPECT_EQ(area.size(), std::make_pair(3, 4));
    EXPECT_EQ(area.sample(0, 3), pattern(0, 3));
    EXPECT_EQ(area.sample(1, 0), pattern(1, 2)); // rows -2 and -1 fell off the south edge
    EXPECT_EQ(area.sample(1, 1), pattern(1, 3));
    // What no profile reached is filled from the nearest heights, never a pit.
    for (int r = 0; r < 4; ++r) {
        EXPECT_GE(area.sample(2, r), pattern(0, 0)) << r;
        EXPECT_LE(area.sample(2, r), 150) << r;
    }
    EXPECT_EQ(area.countVoids(), 0u);
}

TEST_F(DemReaderTest, ShortFileIsRefusedNamingIt)
{
    DemFile dem = DemFile::geographic(10.0, 45.0, 3, 4, 3.0, pattern);
    std::string text = dem.text();
    // Cut inside the second profile's elevations.
    const std::size_t secondProfile = text.find('\n') + 1;
    text.resize(secondProfile + 4 * 6 + 5 * 24 + 2 * 6 + 3);
    TerrainArea area;
    MessageCapture cap;
    EXPECT_FALSE(readDEMData(area, text, "cut.dem"));
    EXPECT_FALSE(area.hasSamples());
    EXPECT_TRUE(cap.containsPart("DEM file cut.dem refused: profile 2 ends after 2 elevations"));
}

TEST_F(DemReaderTest, RefusesAHeaderWithoutUsableResolution)
{
    for (double spacing : {0.0, -3.0}) {
        DemFile dem = DemFile::geographic(10.0, 45.0, 3, 4, 3.0, pattern);
        dem.resolution[0] = spacing;
        MessageCapture cap;
        TerrainArea area;
        EXPECT_FALSE(readDEMData(area, dem.text())) << spacing;
        EXPECT_FALSE(area.hasSamples());
        EXPECT_TRUE(cap.containsPart("DEM header gives no usable grid")) << spacing;
    }
}

struct DatumCase {
    int referenceSystem;
    std::size_t dataStart;
    int datum;
    double major; // the ellipsoid's semi-major axis
    double south; // latitude of 4 500 km north on it
};

// The datum chooses the ellipsoid a UTM grid is converted on; the corners stay
// where the file puts them.
TEST_F(DemReaderTest, DatumPicksTheEllipsoidOfUtmGrids)
{
    // Latitudes from PROJ: cs2cs +proj=utm +zone=13 +ellps=... +to +proj=longlat.
    constexpr double grs80 = TerrainArea::grs80Major, wgs72 = TerrainArea::wgs72Major,
                     clarke = TerrainArea::clarke1866Major;
    const DatumCase cases[] = {
        {1, 1024, 4, grs80, 40.650857},  {1, 1024, 3, grs80, 40.650857},  {1, 1024, 2, wgs72, 40.650867},
        {1, 1024, 1, clarke, 40.652760}, {1, 1024, 0, clarke, 40.652760}, {1, 1024, 7, clarke, 40.652760},
        {1, 864, 4, clarke, 40.652760},  {0, 1024, 4, clarke, 40.0},
    };
    for (const DatumCase& d : cases) {
        DemFile dem = DemFile::geographic(0, 0, 2, 2, 30.0, pattern);
        dem.referenceSystem = d.referenceSystem;
        dem.zone = 13;
        dem.dataStart = d.dataStart;
        dem.datum = d.datum;
        if (d.referenceSystem == 1) {
            const double c[8] = {500000, 4500000, 500000, 4500030, 500030, 4500030, 500030, 4500000};
            std::copy(std::begin(c), std::end(c), dem.corners);
            for (int i = 0; i < 2; ++i) {
                dem.profiles[i].x = 500000 + 30 * i;
                dem.profiles[i].y = 4500000;
            }
        } else {
            const double c[8] = {-378000, 144000, -378000, 144030, -377970, 144030, -377970, 144000};
            std::copy(std::begin(c), std::end(c), dem.corners);
            for (int i = 0; i < 2; ++i) {
                dem.profiles[i].x = -378000 + 30 * i;
                dem.profiles[i].y = 144000;
            }
        }
        TerrainArea area;
        ASSERT_TRUE(readDEMData(area, dem.text())) << d.datum << " " << d.dataStart;
        EXPECT_EQ(area.ellipsoidMajor, d.major) << d.referenceSystem << " " << d.datum << " " << d.dataStart;
        if (d.referenceSystem == 1) {
            EXPECT_EQ(area.utmCorners[0], std::make_pair(500000, 4500000)) << d.datum << " " << d.dataStart;
            // The centre of the zone is the central meridian on either ellipsoid.
            EXPECT_NEAR(area.west(), -105.0, 1e-9);
            EXPECT_NEAR(area.south(), d.south, 1e-6) << d.datum;
        } else {
            EXPECT_DOUBLE_EQ(area.west(), -105.0);
            EXPECT_DOUBLE_EQ(area.south(), 40.0);
        }
        EXPECT_EQ(area.sample(1, 1), 13 + 7 + 100);
    }
}

// Voids in any place of a profile, also where the void runs into the field
// before it without a blank ("...D+02-32768"), are read as voids, the numbers
// after them stay in place, and the voids are filled from their neighbours.
TEST_F(DemReaderTest, VoidsRunningIntoTheFieldBeforeAreVoidsAndGetFilled)
{
    const int rows = 5;
    DemFile dem = DemFile::geographic(10.0, 45.0, 3, rows, 3.0, pattern);
    dem.profiles[0].elevations[0] = -32768; // right after the profile's maximum
    dem.profiles[1].elevations[2] = -32767; // between two heights
    dem.profiles[2].elevations[rows - 1] = -32768;
    const std::string text = dem.text();
    ASSERT_NE(text.find("D+02-32768"), std::string::npos) << "the fixture should run the fields together";
    TerrainArea area;
    MessageCapture cap;
    ASSERT_TRUE(readDEMData(area, text, "voids.dem"));
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < rows; ++r) {
            const bool isVoid = (c == 0 && r == 0) || (c == 1 && r == 2) || (c == 2 && r == rows - 1);
            if (!isVoid)
                EXPECT_EQ(area.sample(c, r), pattern(c, r)) << c << ", " << r;
            else
                EXPECT_NEAR(area.sample(c, r), pattern(c, r), 7 + 13 + 1) << c << ", " << r;
        }
    EXPECT_TRUE(cap.containsPart("DEM file voids.dem: 3 void samples filled from their neighbours, 0 left"));
    // A whole grid of voids has no heights at all.
    DemFile empty = DemFile::geographic(10.0, 45.0, 2, 2, 3.0, [](int, int) { return -32767; });
    empty.minElevation = 0;
    empty.maxElevation = 10;
    TerrainArea none;
    EXPECT_FALSE(readDEMData(none, empty.text(), "empty.dem"));
    EXPECT_TRUE(cap.containsPart("DEM file empty.dem refused: it holds no heights, only voids"));
}

// Elevations are six-character fields in the files GDAL and the USGS write, but
// other writers use other widths, signs and line ends: every layout gives the
// same numbers.
TEST_F(DemReaderTest, ElevationFieldsOfAnyLayoutReadTheSame)
{
    struct Layout {
        const char* what;
        const char* text; // the first profile's four elevations
        int expected[4];
    };
    const Layout layouts[] = {
        {"six wide", "   812  1034 -1205    -7", {812, 1034, -1205, -7}},
        {"six wide, digits to the edge", "-1999 29999    -0     0", {-1999, 29999, 0, 0}},
        {"leading zeros", "  0012 -0007 00001    10", {12, -7, 1, 10}},
        {"plus signs, narrow", "+812 +1034 -1205 -7     ", {812, 1034, -1205, -7}},
        {"line ends and tabs", " 812\n1034\r\n-1205\t-7    ", {812, 1034, -1205, -7}},
        {"eight wide", "     812    1034   -1205      -7", {812, 1034, -1205, -7}},
        {"run together after a minus", "   812  1034-1205    -7", {812, 1034, -1205, -7}},
    };
    for (const Layout& layout : layouts) {
        DemFile dem = DemFile::geographic(10.0, 45.0, 2, 4, 3.0, pattern);
        dem.minElevation = -2000;
        dem.maxElevation = 30000;
        std::string text = dem.text();
        // The first profile's elevations follow its four integers and five reals.
        const std::size_t first = 1024 + 4 * 6 + 5 * 24;
        text.replace(first, 4 * 6, layout.text);
        TerrainArea area;
        MessageCapture cap;
        ASSERT_TRUE(readDEMData(area, text, "layout.dem"))
            << layout.what << ": " << (cap.messages().empty() ? std::string() : cap.messages().back());
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(area.sample(0, r), layout.expected[r]) << layout.what << ", row " << r;
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(area.sample(1, r), pattern(1, r)) << layout.what << ": the next profile, row " << r;
    }
}

// Damaged files: each is refused with a warning naming the file and the fault.
TEST_F(DemReaderTest, DamagedFilesAreRefusedNamingFileAndFault)
{
    struct Damage {
        const char* what;
        std::function<void(DemFile&, std::string&)> damage;
        const char* message;
    };
    const Damage cases[] = {
        {"profile count in the header", [](DemFile&, std::string& t) { putField(t, 858, DemFile::integer(5)); },
         "its header declares 5 profiles, its corners and spacing give 3"},
        {"a profile declares more elevations than it has",
         [](DemFile& d, std::string& t) {
             const std::string record = DemFile::integer(1) + DemFile::integer(2) + DemFile::integer(4);
             const std::string longer = DemFile::integer(1) + DemFile::integer(2) + DemFile::integer(6);
             t.replace(t.find(record, 1024), record.size(), longer);
             (void)d;
         },
         // Its next profile's numbers are taken for the missing elevations.
         "profile 3 of 3 is cut short or malformed"},
        {"a profile declares fewer elevations than it has",
         [](DemFile&, std::string& t) {
             const std::string record = DemFile::integer(1) + DemFile::integer(2) + DemFile::integer(4);
             const std::string shorter = DemFile::integer(1) + DemFile::integer(2) + DemFile::integer(3);
             t.replace(t.find(record, 1024), record.size(), shorter);
         },
         // The leftover elevation is taken for the next profile's header.
         "profile 3 is numbered 1"},
        {"a profile out of order",
         [](DemFile&, std::string& t) {
             const std::string record = DemFile::integer(1) + DemFile::integer(2) + DemFile::integer(4);
             t.replace(t.find(record, 1024), record.size(),
                       DemFile::integer(1) + DemFile::integer(3) + DemFile::integer(4));
         },
         "profile 2 is numbered 3"},
        {"minimum = maximum = 0",
         [](DemFile&, std::string& t) { putField(t, 546 + 8 * 24, DemFile::real(0) + DemFile::real(0)); },
         "12 elevations lie outside the header's range of heights"},
        {"a header that declares a grid the file cannot hold",
         [](DemFile&, std::string& t) {
             // 3 profiles of 16 384 rows each in a file of a few hundred bytes of data.
             putField(t, 546 + 24, DemFile::real(45.0 * 3600 + 16383 * 3.0));
             putField(t, 546 + 5 * 24, DemFile::real(45.0 * 3600 + 16383 * 3.0));
         },
         "its header declares 3 x 16384 samples, more than the file holds"},
    };
    for (const Damage& d : cases) {
        DemFile dem = DemFile::geographic(10.0, 45.0, 3, 4, 3.0, pattern);
        std::string text = dem.text();
        d.damage(dem, text);
        TerrainArea area;
        MessageCapture cap;
        EXPECT_FALSE(readDEMData(area, text, "damaged.dem")) << d.what;
        EXPECT_FALSE(area.hasSamples()) << d.what;
        EXPECT_TRUE(cap.containsPart(std::string("DEM file damaged.dem refused: ") + d.message))
            << d.what << "\n"
            << (cap.messages().empty() ? std::string() : cap.messages().back());
    }
}

// --- GDAL writes the files, GDAL and our reader read them back --------------

class DemAgainstGdal : public DemReaderTest {
protected:
    void SetUp() override
    {
        if (!haveGdal())
            GTEST_SKIP() << "GDAL command-line tools not installed";
        // 13 x 11 cells at 9 arc-seconds near (-105, 40), every cell different.
        std::ofstream asc(path("grid.asc"));
        asc << "ncols 13\nnrows 11\nxllcorner -105.0125\nyllcorner 39.9875\ncellsize 0.0025\n";
        for (int row = 10; row >= 0; --row) {
            for (int c = 0; c < 13; ++c)
                asc << pattern(c, row) << (c == 12 ? "\n" : " ");
        }
    }

    // Every GDAL pixel that falls on our grid holds the same height (times
    // `factor`), and every cell of our grid is met. (x0, y0) is our south-west
    // sample, (dx, dy) the spacing, all in the file's planimetric units.
    void expectSameSamples(const TerrainArea& area, const std::string& xyzPath, double x0, double y0, double dx,
                           double dy, double factor)
    {
        const std::vector<XyzPoint> points = readXyz(xyzPath);
        ASSERT_FALSE(points.empty());
        std::vector<bool> met(static_cast<std::size_t>(area.columns) * area.rows, false);
        for (const XyzPoint& p : points) {
            const long c = std::lround((p.x - x0) / dx);
            const long r = std::lround((p.y - y0) / dy);
            if (c < 0 || r < 0 || c >= area.columns || r >= area.rows) {
                EXPECT_EQ(p.z, -32767) << "GDAL has data outside our grid at " << p.x << ", " << p.y;
                continue;
            }
            // A void of GDAL's is no height of ours: filled from the neighbours.
            if (p.z != -32767)
                EXPECT_NEAR(area.sample(c, r), p.z * factor, 1e-3) << c << ", " << r;
            else
                EXPECT_GT(area.sample(c, r), -1000.0) << c << ", " << r;
            met[c * area.rows + r] = true;
        }
        EXPECT_EQ(std::count(met.begin(), met.end(), false), 0);
    }
};

TEST_F(DemAgainstGdal, GeographicMetres)
{
    ASSERT_TRUE(run("gdal_translate -a_srs EPSG:4267 -of USGSDEM -co PRODUCT=DEFAULT " + path("grid.asc") + " " +
                    path("g.dem")));
    ASSERT_TRUE(run("gdal_translate -of XYZ " + path("g.dem") + " " + path("g.xyz")));
    TerrainArea area;
    ASSERT_TRUE(readDEM(area, path("g.dem")));
    EXPECT_EQ(area.size(), std::make_pair(13, 11));
    // GDAL writes and lists the centres of the corner samples.
    const std::vector<XyzPoint> points = readXyz(path("g.xyz"));
    double west = 1e9, east = -1e9, south = 1e9, north = -1e9;
    for (const XyzPoint& p : points) {
        west = std::min(west, p.x);
        east = std::max(east, p.x);
        south = std::min(south, p.y);
        north = std::max(north, p.y);
    }
    EXPECT_NEAR(area.west(), west, 1e-9);
    EXPECT_NEAR(area.east(), east, 1e-9);
    EXPECT_NEAR(area.south(), south, 1e-9);
    EXPECT_NEAR(area.north(), north, 1e-9);
    expectSameSamples(area, path("g.xyz"), area.west(), area.south(), 9.0 / 3600, 9.0 / 3600, 1.0);
}

TEST_F(DemAgainstGdal, GeographicTenthsOfMetres)
{
    ASSERT_TRUE(run("gdal_translate -a_srs EPSG:4267 -of USGSDEM -co PRODUCT=DEFAULT -co ZRESOLUTION=0.1 " +
                    path("grid.asc") + " " + path("z.dem")));
    ASSERT_TRUE(run("gdal_translate -of XYZ " + path("z.dem") + " " + path("z.xyz")));
    TerrainArea area;
    ASSERT_TRUE(readDEM(area, path("z.dem")));
    EXPECT_TRUE(area.floatSamples);
    expectSameSamples(area, path("z.xyz"), area.west(), area.south(), 9.0 / 3600, 9.0 / 3600, 1.0);
}

TEST_F(DemAgainstGdal, GeographicFeet)
{
    ASSERT_TRUE(run("gdal_translate -a_srs EPSG:4267 -of USGSDEM -co PRODUCT=DEFAULT " + path("grid.asc") + " " +
                    path("f.dem")));
    // GDAL always writes metres; mark the elevations as feet, which GDAL then
    // reports unconverted.
    std::string text = readFile(path("f.dem"));
    putField(text, 534, DemFile::integer(1));
    writeFile(path("f.dem"), text);
    ASSERT_TRUE(run("gdal_translate -of XYZ " + path("f.dem") + " " + path("f.xyz")));
    TerrainArea area;
    ASSERT_TRUE(readDEM(area, path("f.dem")));
    EXPECT_TRUE(area.floatSamples);
    expectSameSamples(area, path("f.xyz"), area.west(), area.south(), 9.0 / 3600, 9.0 / 3600, 0.3048);
}

struct UtmSource {
    const char* epsg;
    int datumShiftX; // no datum moves the corners any more: all zero
    int datumShiftY;
};

TEST_F(DemAgainstGdal, UtmMetres)
{
    // WGS84 (datum code 3), NAD83 (code 4) and NAD27 (code 1) all stay where
    // their coordinates say; the datum only picks the ellipsoid.
    for (UtmSource src : {UtmSource{"32613", 0, 0}, UtmSource{"26913", 0, 0}, UtmSource{"26713", 0, 0}}) {
        const std::string tif = path(std::string("u") + src.epsg + ".tif");
        const std::string dem = path(std::string("u") + src.epsg + ".dem");
        const std::string xyz = path(std::string("u") + src.epsg + ".xyz");
        ASSERT_TRUE(run(std::string("gdalwarp -s_srs EPSG:4267 -t_srs EPSG:") + src.epsg + " -tr 30 30 -r near " +
                        path("grid.asc") + " " + tif));
        ASSERT_TRUE(run("gdal_translate -of USGSDEM -co PRODUCT=DEFAULT " + tif + " " + dem));
        ASSERT_TRUE(run("gdal_translate -of XYZ " + dem + " " + xyz));
        TerrainArea area;
        ASSERT_TRUE(readDEM(area, dem)) << src.epsg;
        ASSERT_TRUE(area.isUTM);
        EXPECT_EQ(area.utmZone, 13);
        // Our corners are GDAL's corner-sample centres in whole metres, moved by
        // the datum shift.
        const std::vector<XyzPoint> points = readXyz(xyz);
        double west = 1e12, south = 1e12;
        for (const XyzPoint& p : points) {
            west = std::min(west, p.x);
            if (p.z != -32767)
                south = std::min(south, p.y);
        }
        EXPECT_NEAR(area.left, std::trunc(west) + src.datumShiftX, 1.0) << src.epsg;
        EXPECT_NEAR(area.bottom, south + src.datumShiftY, 30.0) << src.epsg;
        // GDAL puts UTM rows on whole multiples of the spacing; so do we.
        expectSameSamples(area, xyz, area.gridWest, area.gridSouth, 30.0, 30.0, 1.0);
        // The corners in degrees lie on the area, near (-105, 40).
        EXPECT_NEAR(area.west(), -105.01, 0.01) << src.epsg;
        EXPECT_NEAR(area.south(), 39.99, 0.01) << src.epsg;
    }
}

} // namespace
