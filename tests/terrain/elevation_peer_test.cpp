// Elevation files as GDAL writes them from the ETOPO relief, read by our
// readers and by GDAL: every sample the same, every sample where GDAL puts it
// (within a tenth of a step), and the height the planet's lookup gives there
// equal to GDAL's after the coast lowering. Several regions, both hemispheres,
// zones at the equator and near 60 degrees north, the datums NAD27, NAD83,
// WGS72 and WGS84, geographic and UTM grids, integer and float samples, with
// and without voids. The files are made at test time in a temporary folder.
#include "terrain/BtReader.h"
#include "terrain/DemReader.h"
#include "terrain/TerrainArea.h"
#include "terrain/TerrainAreaLoader.h"

#include "ElevationFixtures.h"
#include "common/MessageCapture.h"
#include "scene/C3DBase.h"

#include <QDomDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <proj.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>

namespace {

constexpr const char* kEtopo = "/usr/share/ferret-vis/data/etopo5.cdf";
constexpr double kPi = 3.14159265358979323846;

enum class Format { Dem, Bt };

struct PeerCase {
    const char* name;
    double west, south, east, north; // the cut from the relief, degrees
    const char* sourceSrs; // the relief's datum for this case
    const char* targetSrs; // nullptr: stay geographic
    const char* projDefinition; // the same UTM zone for PROJ (inverse to degrees)
    double spacing; // metres (UTM grids)
    Format format;
    const char* type; // GDAL data type of the samples
    bool voids; // the grid reaches beyond the relief's cut
    double major; // the semi-major axis of the ellipsoid our reader must pick
};

void PrintTo(const PeerCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr double kClarke = TerrainArea::clarke1866Major;
constexpr double kGrs80 = TerrainArea::grs80Major;
constexpr double kWgs72 = TerrainArea::wgs72Major;

const PeerCase kCases[] = {
    // Geographic, 5' spacing written with seven digits (300.0028").
    {"hawaii_geographic_dem", -157.0, 18.8, -154.6, 21.4, "EPSG:4267", nullptr, nullptr, 0, Format::Dem, "Int16", false,
     kClarke},
    {"alps_geographic_bt_int", 6.0, 44.0, 12.0, 48.0, "EPSG:4326", nullptr, nullptr, 0, Format::Bt, "Int16", false,
     kClarke},
    {"new_zealand_geographic_bt_float", 166.0, -47.0, 179.0, -34.0, "EPSG:4326", nullptr, nullptr, 0, Format::Bt,
     "Float32", false, kClarke},
    // UTM, with the voids of a rotated grid's corners.
    {"hawaii_utm5_nad27_dem", -156.2, 18.8, -154.7, 20.4, "EPSG:4267", "EPSG:26705", "+proj=utm +zone=5 +ellps=clrk66",
     3000, Format::Dem, "Int16", true, kClarke},
    {"norway_utm33_wgs84_dem", 9.0, 58.5, 17.0, 62.5, "EPSG:4326", "EPSG:32633", "+proj=utm +zone=33 +ellps=WGS84",
     5000, Format::Dem, "Int16", true, kGrs80},
    {"kenya_utm37_wgs72_dem", 35.5, -1.5, 40.5, 2.5, "EPSG:4322", "EPSG:32237", "+proj=utm +zone=37 +ellps=WGS72", 5000,
     Format::Dem, "Int16", true, kWgs72},
    {"colorado_utm13_nad83_bt_float", -108.0, 38.0, -104.0, 41.0, "EPSG:4269", "EPSG:26913",
     "+proj=utm +zone=13 +ellps=GRS80", 4000, Format::Bt, "Float32", true, kGrs80},
    // Beyond the zone's edge (4 to 11 degrees from its central meridian),
    // where the grid's edges curve most in degrees.
    {"namibia_utm33_south_beyond_edge_dem", 19.0, -20.0, 26.0, -14.0, "EPSG:4326", "EPSG:32733",
     "+proj=utm +zone=33 +south +ellps=WGS84", 5000, Format::Dem, "Int16", true, kGrs80},
    {"tanzania_utm37_south_wgs72_bt_int", 35.0, -8.0, 40.0, -3.0, "EPSG:4322", "EPSG:32337",
     "+proj=utm +zone=37 +south +ellps=WGS72", 5000, Format::Bt, "Int16", true, kWgs72},
    // Across 180 degrees: zone 60 runs on past it, and so does a geographic
    // grid written with longitudes beyond 180.
    {"fiji_utm60_south_across_180_dem", 176.0, -19.5, 182.0, -15.5, "EPSG:4326", "EPSG:32760",
     "+proj=utm +zone=60 +south +ellps=WGS84", 5000, Format::Dem, "Int16", true, kGrs80},
    {"fiji_geographic_across_180_bt_float", 176.0, -19.5, 182.0, -15.5, "EPSG:4326", nullptr, nullptr, 0, Format::Bt,
     "Float32", false, kClarke},
    {"sydney_utm56_south_wgs84_bt_int", 149.0, -35.5, 153.5, -32.0, "EPSG:4326", "EPSG:32756",
     "+proj=utm +zone=56 +south +ellps=WGS84", 4000, Format::Bt, "Int16", true, kGrs80},
};

std::string shellQuoted(const std::string& s)
{
    return "'" + s + "'";
}

class ElevationPeer : public ::testing::TestWithParam<PeerCase> {
protected:
    void SetUp() override
    {
        if (!haveGdal() || !std::filesystem::exists(kEtopo))
            GTEST_SKIP() << "GDAL or the ETOPO relief (ferret-datasets) is not installed";
        ctx = proj_context_create();
    }
    void TearDown() override
    {
        if (ctx)
            proj_context_destroy(ctx);
    }

    std::string path(const std::string& name) const { return (dir.path() + "/").toStdString() + name; }

    // The relief's longitudes run 0 ... 360 east; a copy shifted by a whole
    // turn serves the western hemisphere. Both carry the case's datum.
    std::string relief(const PeerCase& c)
    {
        const std::string vrt = path("relief.vrt");
        std::string shift;
        if (c.west < 0) {
            const double x0 = -0.041667052558463 - 360.0;
            const double x1 = x0 + 4320 * 0.083334105116925;
            shift =
                " -a_ullr " + std::to_string(x0) + " 90.041666666666671 " + std::to_string(x1) + " -90.041666666666671";
        }
        EXPECT_TRUE(run(std::string("gdal_translate -of VRT -a_srs ") + c.sourceSrs + shift + " " + kEtopo + " " +
                        shellQuoted(vrt)));
        return vrt;
    }

    // Writes the case's file with GDAL; returns its path.
    std::string write(const PeerCase& c)
    {
        const std::string vrt = relief(c);
        const std::string cut = path("cut.tif");
        const std::string grid = path("grid.tif");
        char window[200];
        std::snprintf(window, sizeof window, " -projwin %.6f %.6f %.6f %.6f ", c.west, c.north, c.east, c.south);
        EXPECT_TRUE(
            run(std::string("gdal_translate -ot ") + c.type + window + shellQuoted(vrt) + " " + shellQuoted(cut)));
        std::string source = cut;
        if (c.targetSrs) {
            const std::string nodata = c.format == Format::Dem ? "-32767" : "-32768";
            EXPECT_TRUE(run(std::string("gdalwarp -t_srs ") + c.targetSrs + " -tr " + std::to_string(c.spacing) + " " +
                            std::to_string(c.spacing) + " -r bilinear -dstnodata " + nodata + " " + shellQuoted(cut) +
                            " " + shellQuoted(grid)));
            source = grid;
        }
        const std::string out = path(c.format == Format::Dem ? "area.dem" : "area.bt");
        if (c.format == Format::Dem)
            EXPECT_TRUE(
                run("gdal_translate -of USGSDEM -co PRODUCT=DEFAULT " + shellQuoted(source) + " " + shellQuoted(out)));
        else
            EXPECT_TRUE(run(std::string("gdal_translate -of BT -ot ") + c.type + " " + shellQuoted(source) + " " +
                            shellQuoted(out)));
        EXPECT_TRUE(run("gdal_translate -of XYZ " + shellQuoted(out) + " " + shellQuoted(path("area.xyz"))));
        return out;
    }

    // GDAL's position of a sample in degrees (longitude, latitude), the
    // longitude within -180 ... 180 as the planet has it.
    std::pair<double, double> degrees(const PeerCase& c, PJ* pj, const XyzPoint& p) const
    {
        if (!pj)
            return {std::remainder(p.x, 360.0), p.y};
        const PJ_COORD lonLat = proj_trans(pj, PJ_INV, proj_coord(p.x, p.y, 0, 0));
        return {std::remainder(lonLat.lp.lam * 180.0 / kPi, 360.0), lonLat.lp.phi * 180.0 / kPi};
    }

    QTemporaryDir dir;
    PJ_CONTEXT* ctx = nullptr;
};

TEST_P(ElevationPeer, SamplesPlacesAndPlanetHeightsMatchGdal)
{
    const PeerCase& c = GetParam();
    const std::string file = write(c);
    ASSERT_FALSE(HasFailure()) << "GDAL could not write the case";
    const std::vector<XyzPoint> points = readXyz(path("area.xyz"));
    ASSERT_FALSE(points.empty());
    const double voidValue = c.format == Format::Dem ? -32767 : -32768;
    const std::size_t gdalVoids = static_cast<std::size_t>(
        std::count_if(points.begin(), points.end(), [&](const XyzPoint& p) { return p.z == voidValue; }));
    EXPECT_EQ(gdalVoids > 0, c.voids) << "the case's file should " << (c.voids ? "" : "not ") << "have voids";

    // The reader alone: the grid as the file holds it.
    TerrainArea raw;
    MessageCapture cap;
    ASSERT_TRUE(c.format == Format::Dem ? readDEM(raw, file) : readBT(raw, file));
    EXPECT_EQ(static_cast<std::size_t>(raw.columns) * raw.rows, points.size()) << "GDAL's size";
    EXPECT_EQ(raw.isUTM, c.targetSrs != nullptr);
    if (raw.isUTM) {
        ASSERT_TRUE(raw.cornersToDegrees());
        EXPECT_EQ(raw.ellipsoidMajor, c.major);
    }
    if (c.voids)
        EXPECT_TRUE(cap.containsPart(file + ": ")) << "the filled voids are reported";

    // The area as the planet gets it: read, lowered at the coast, levelled.
    QDomDocument document;
    QDomElement element = document.createElement("DEM");
    element.setAttribute("FILENAME", QString::fromStdString(file));
    element.setAttribute("NAME", c.name);
    C3DBase planet;
    const TerrainAreaPlanet earth{1 << 23, 6370000.0, 8000.0};
    LoadedTerrainArea loaded = readTerrainArea(&planet, earth, element);
    ASSERT_TRUE(loaded.area);
    const TerrainArea& area = *loaded.area;
    const double lowering = std::min(std::ldexp(0.5, areaSampleLevel(raw, earth.faceResolution)), 50.0);

    PJ* pj = c.projDefinition ? proj_create(ctx, c.projDefinition) : nullptr;
    ASSERT_TRUE(!c.projDefinition || pj) << c.projDefinition;
    std::size_t compared = 0, misplaced = 0, wrongSamples = 0, wrongHeights = 0, outsideBox = 0;
    for (const XyzPoint& p : points) {
        if (p.z == voidValue)
            continue;
        const auto [longitude, latitude] = degrees(c, pj, p);
        double u = 0, v = 0;
        ASSERT_TRUE(area.gridPosition(longitude, latitude, u, v));
        const long column = std::lround(u), row = std::lround(v);
        ++compared;
        if (std::fabs(u - column) > 0.1 || std::fabs(v - row) > 0.1 || column < 0 || row < 0 ||
            column >= area.columns || row >= area.rows) {
            if (++misplaced <= 3)
                ADD_FAILURE() << "GDAL's sample at (" << p.x << ", " << p.y << ") lies at grid (" << u << ", " << v
                              << ")";
            continue;
        }
        if (raw.sample(column, row) != p.z && ++wrongSamples <= 3)
            ADD_FAILURE() << "sample (" << column << ", " << row << "): ours " << raw.sample(column, row) << ", GDAL "
                          << p.z;
        // The planet asks an area only where its box holds the point: every
        // sample must be inside, also those on the curved edges of a UTM grid
        // and on a DEM's last column.
        if (!area.boxContains(longitude, latitude) && ++outsideBox <= 3)
            ADD_FAILURE() << "the planet would not ask the area at GDAL's sample (" << longitude << ", " << latitude
                          << ")";
        const double expected = (p.z > -50.0 && p.z <= 0.0) ? p.z - lowering : p.z;
        const double height = area.heightAt(longitude, latitude);
        // The blend keeps its slope through a sample, and GDAL's positions come
        // back from the projection a hair off the sample: on a slope that
        // moves the height by a few millimetres.
        if (!(std::fabs(height - expected) <= 0.05) && ++wrongHeights <= 3)
            ADD_FAILURE() << "planet height at (" << longitude << ", " << latitude << "): " << height << ", GDAL "
                          << expected;
    }
    if (pj)
        proj_destroy(pj);
    EXPECT_GT(compared, 100u);
    EXPECT_EQ(misplaced, 0u);
    EXPECT_EQ(wrongSamples, 0u);
    EXPECT_EQ(wrongHeights, 0u);
    EXPECT_EQ(outsideBox, 0u);
}

INSTANTIATE_TEST_SUITE_P(EtopoCuts, ElevationPeer, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PeerCase>& info) { return std::string(info.param.name); });

} // namespace
