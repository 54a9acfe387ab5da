#include "terrain/utmTools.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr double kClarkeA = 6378206.4;
constexpr double kClarkeB = 6356583.8;
constexpr double kPi = 3.14159265358979323846;

// A spherical forward set-up stays spherical for the rest of the process, so the
// tests that make one run in a child process of their own.
template <class Check> void inChildProcess(Check check)
{
    EXPECT_EXIT(
        {
            const bool ok = check();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(UtmInit, RejectsZonesOutsideOneToSixty)
{
    for (long zone : {0L, 61L, -61L, 1000L}) {
        EXPECT_EQ(utmTools::utminvint(kClarkeA, kClarkeB, 0.9996, zone), 11) << zone;
        EXPECT_EQ(utmTools::utmforint(kClarkeA, kClarkeB, 0.9996, zone), 11) << zone;
    }
    for (long zone : {1L, 60L, -1L, -60L})
        EXPECT_EQ(utmTools::utminvint(kClarkeA, kClarkeB, 0.9996, zone), 0) << zone;
}

TEST(UtmInit, RejectedZoneKeepsThePreviousParameters)
{
    ASSERT_EQ(utmTools::utminvint(kClarkeA, kClarkeB, 0.9996, 13), 0);
    ASSERT_EQ(utmTools::utminvint(kClarkeA, kClarkeB, 0.9996, 0), 11);
    double lon = 0, lat = 0;
    ASSERT_EQ(utmTools::utminv_degrees(500000.0, 0.0, &lon, &lat), 0);
    EXPECT_NEAR(lon, -105.0, 1e-12);
}

TEST(UtmInverse, CentralMeridianOnTheEquator)
{
    ASSERT_EQ(utmTools::utminvint(kClarkeA, kClarkeB, 0.9996, 13), 0);
    double lon = 1, lat = 1;
    ASSERT_EQ(utmTools::utminv_degrees(500000.0, 0.0, &lon, &lat), 0);
    EXPECT_NEAR(lon, -105.0, 1e-12);
    EXPECT_NEAR(lat, 0.0, 1e-12);
}

TEST(UtmInverse, NegativeZoneIsSouthernWithFalseNorthing)
{
    // Zone -33: central meridian 15 degrees east, equator at 10 000 km north.
    ASSERT_EQ(utmTools::utminvint(kClarkeA, kClarkeB, 0.9996, -33), 0);
    double lon = 0, lat = 1;
    ASSERT_EQ(utmTools::utminv_degrees(500000.0, 10000000.0, &lon, &lat), 0);
    EXPECT_NEAR(lon, 15.0, 1e-12);
    EXPECT_NEAR(lat, 0.0, 1e-12);
}

TEST(UtmForward, CentralMeridianOnTheEquator)
{
    ASSERT_EQ(utmTools::utmforint(kClarkeA, kClarkeB, 0.9996, 13), 0);
    double x = 0, y = 1;
    ASSERT_EQ(utmTools::utmfor_degrees(-105.0, 0.0, &x, &y), 0);
    EXPECT_NEAR(x, 500000.0, 1e-9);
    EXPECT_NEAR(y, 0.0, 1e-9);
}

TEST(UtmForward, LongitudeIsTakenModuloWholeTurns)
{
    ASSERT_EQ(utmTools::utmforint(kClarkeA, kClarkeB, 0.9996, 32), 0);
    double x0 = 0, y0 = 0;
    ASSERT_EQ(utmTools::utmfor_degrees(10.0, 45.0, &x0, &y0), 0);
    for (double turns : {1.0, -1.0, 7.0, -1000.0, 1.0e6}) {
        double x = 0, y = 0;
        ASSERT_EQ(utmTools::utmfor_degrees(10.0 + 360.0 * turns, 45.0, &x, &y), 0);
        // Large turn counts lose low bits of the angle itself before any reduction.
        const double tolerance = std::fabs(turns) > 10.0 ? 0.05 : 1e-6;
        EXPECT_NEAR(x, x0, tolerance) << turns;
        EXPECT_NEAR(y, y0, tolerance) << turns;
    }
}

TEST(UtmSphere, ForwardAtNinetyDegreesFromTheMeridianProjectsToInfinity)
{
    inChildProcess([] {
        double x = 0, y = 0;
        return utmTools::utmforint(6370000.0, 6370000.0, 0.9996, 31) == 0 &&
            utmTools::utmfor_degrees(3.0 + 90.0, 0.0, &x, &y) == 93 &&
            utmTools::utmfor_degrees(3.0 - 90.0, 0.0, &x, &y) == 93 &&
            utmTools::utmfor_degrees(3.0 + 10.0, 0.0, &x, &y) == 0;
    });
}

TEST(UtmSphere, EquatorMapsToZeroNorthing)
{
    // 30 and 85 degrees east of the meridian are points where the textbook quotient
    // rounds just above 1.
    inChildProcess([] {
        if (utmTools::utmforint(6370000.0, 6370000.0, 0.9996, 31) != 0)
            return false;
        for (double offset : {30.0, 85.0, -30.0, 10.0}) {
            double x = 0, y = 1;
            if (utmTools::utmfor_degrees(3.0 + offset, 0.0, &x, &y) != 0 || !(std::fabs(y) < 1e-6))
                return false;
        }
        return true;
    });
}

TEST(UtmSphere, SphereRoundTripsWithoutFalseOrigin)
{
    inChildProcess([] {
        const double r = 6370000.0;
        if (utmTools::utmforint(r, r, 1.0, 31) != 0 || utmTools::utminvint(r, r, 1.0, 31) != 0)
            return false;
        double x = 0, y = 0;
        // On the central meridian the spherical form is the arc length, no 500 km offset.
        if (utmTools::utmfor_degrees(3.0, 10.0, &x, &y) != 0 || std::fabs(x) > 1e-6 ||
            std::fabs(y - r * 10.0 * kPi / 180.0) > 1e-6)
            return false;
        for (auto [lon, lat] : {std::pair{5.5, 47.25}, {-1.0, -33.0}, {3.0, 0.0}}) {
            double px = 0, py = 0, qlon = 0, qlat = 0;
            if (utmTools::utmfor_degrees(lon, lat, &px, &py) != 0 ||
                utmTools::utminv_degrees(px, py, &qlon, &qlat) != 0 || std::fabs(qlon - lon) > 1e-9 ||
                std::fabs(qlat - lat) > 1e-9)
                return false;
        }
        return true;
    });
}

TEST(UtmSphere, ForwardStaysSphericalAfterAnEllipsoidSetUp)
{
    inChildProcess([] {
        const double r = 6370000.0;
        double x = 1, y = 1;
        return utmTools::utmforint(r, r, 0.9996, 13) == 0 && utmTools::utmforint(kClarkeA, kClarkeB, 0.9996, 13) == 0 &&
            utmTools::utmfor_degrees(-105.0, 0.0, &x, &y) == 0 && std::fabs(x) < 1e-6; // no false easting
    });
}

TEST(UtmSphere, InverseReturnsToTheEllipsoid)
{
    const double r = 6370000.0;
    ASSERT_EQ(utmTools::utminvint(r, r, 0.9996, 13), 0);
    double lon = 0, lat = 0;
    ASSERT_EQ(utmTools::utminv_degrees(0.0, 0.0, &lon, &lat), 0);
    EXPECT_NEAR(lon, -105.0, 1e-9) << "spherical inverse takes x as it is";
    ASSERT_EQ(utmTools::utminvint(kClarkeA, kClarkeB, 0.9996, 13), 0);
    ASSERT_EQ(utmTools::utminv_degrees(500000.0, 0.0, &lon, &lat), 0);
    EXPECT_NEAR(lon, -105.0, 1e-9) << "inverse conversion should be ellipsoidal again";
}

TEST(UtmInverse, TheTwoParameterSetsAreIndependent)
{
    ASSERT_EQ(utmTools::utmforint(kClarkeA, kClarkeB, 0.9996, 32), 0);
    ASSERT_EQ(utmTools::utminvint(kClarkeA, kClarkeB, 0.9996, 13), 0);
    double x = 0, y = 0, lon = 0, lat = 0;
    ASSERT_EQ(utmTools::utmfor_degrees(9.0, 45.0, &x, &y), 0);
    EXPECT_NEAR(x, 500000.0, 1e-6);
    ASSERT_EQ(utmTools::utminv_degrees(500000.0, y, &lon, &lat), 0);
    EXPECT_NEAR(lon, -105.0, 1e-9);
    EXPECT_NEAR(lat, 45.0, 1e-9);
}

TEST(UtmInverse, NorthingBeyondThePoleGivesThePole)
{
    ASSERT_EQ(utmTools::utminvint(kClarkeA, kClarkeB, 0.9996, 13), 0);
    double lon = 0, lat = 0;
    ASSERT_EQ(utmTools::utminv_degrees(500000.0, 10002000.0, &lon, &lat), 0);
    EXPECT_DOUBLE_EQ(lat, 90.0);
    EXPECT_NEAR(lon, -105.0, 1e-12);
}

TEST(UtmInverse, NonConvergingLatitudeReportsAndLeavesOutputsAlone)
{
    ASSERT_EQ(utmTools::utminvint(kClarkeA, kClarkeB, 0.9996, 13), 0);
    double lon = 123.0, lat = 456.0;
    EXPECT_EQ(utmTools::utminv_degrees(500000.0, std::nan(""), &lon, &lat), 95);
    EXPECT_EQ(lon, 123.0);
    EXPECT_EQ(lat, 456.0);
}

// Far from the central meridian the series give numbers that look like
// coordinates and are not: both directions report it instead. The zone's
// neighbours (up to 9 degrees away) still convert.
TEST(UtmReach, FarFromTheCentralMeridianFailsBothWays)
{
    ASSERT_EQ(utmTools::utmforint(kClarkeA, kClarkeB, 0.9996, 13), 0);
    ASSERT_EQ(utmTools::utminvint(kClarkeA, kClarkeB, 0.9996, 13), 0);
    struct Case {
        double lon, lat;
        int status;
    } forward[] = {
        {-105.0 + 90.0, 0.0, 96}, {-105.0 - 90.0, 45.0, 96}, {-105.0 + 20.0, 60.0, 96}, {75.0, 10.0, 96},
        {-105.0 + 9.0, 0.0, 0},   {-105.0 - 9.0, 60.0, 0},   {-105.0 + 14.0, 30.0, 0},
    };
    for (const Case& c : forward) {
        double x = -1, y = -1;
        EXPECT_EQ(utmTools::utmfor_degrees(c.lon, c.lat, &x, &y), c.status) << c.lon << ", " << c.lat;
        if (c.status != 0)
            continue;
        double lon = 0, lat = 0;
        ASSERT_EQ(utmTools::utminv_degrees(x, y, &lon, &lat), 0) << c.lon << ", " << c.lat;
        // The truncated series drift apart towards the edge of their reach
        // (metres at 9 degrees, tens of metres at 14), far from nonsense.
        EXPECT_NEAR(lon, c.lon, 1e-3);
        EXPECT_NEAR(lat, c.lat, 1e-3);
    }
    // Eastings 5 000 km and more from the meridian, and one at 20 degrees north of 60.
    const double eastings[] = {500000.0 + 5.0e6, 500000.0 - 5.0e6, 500000.0 + 2.0e7, 500000.0 + 1.2e6};
    const double northings[] = {0.0, 4.0e6, 1.0e6, 6.7e6};
    for (int i = 0; i < 4; ++i) {
        double lon = 123.0, lat = 456.0;
        EXPECT_EQ(utmTools::utminv_degrees(eastings[i], northings[i], &lon, &lat), 96) << eastings[i];
        EXPECT_EQ(lon, 123.0);
        EXPECT_EQ(lat, 456.0);
    }
}

// An area keeps its own parameter set: several sets live side by side and
// none disturbs the process-wide ones.
TEST(UtmProjectionSet, IndependentSetsAgreeWithTheStaticConversions)
{
    UtmProjection north, south;
    ASSERT_EQ(north.init(kClarkeA, kClarkeB, 0.9996, 5), 0);
    ASSERT_EQ(south.init(6378137.0, 6356752.314140356, 0.9996, -56), 0);
    EXPECT_EQ(north.init(kClarkeA, kClarkeB, 0.9996, 0), 11);
    ASSERT_EQ(utmTools::utminvint(kClarkeA, kClarkeB, 0.9996, 5), 0);
    double x = 0, y = 0, lon = 0, lat = 0, lonStatic = 0, latStatic = 0;
    ASSERT_EQ(north.forward(-155.5 * kPi / 180, 19.6 * kPi / 180, &x, &y), 0);
    ASSERT_EQ(north.inverse(x, y, &lon, &lat), 0);
    ASSERT_EQ(utmTools::utminv(x, y, &lonStatic, &latStatic), 0);
    EXPECT_EQ(lon, lonStatic);
    EXPECT_EQ(lat, latStatic);
    EXPECT_NEAR(lon * 180 / kPi, -155.5, 1e-9);
    ASSERT_EQ(south.forward(151.2 * kPi / 180, -33.9 * kPi / 180, &x, &y), 0);
    EXPECT_GT(y, 6.0e6); // the southern false northing
    ASSERT_EQ(south.inverse(x, y, &lon, &lat), 0);
    EXPECT_NEAR(lat * 180 / kPi, -33.9, 1e-9);
}

// Points inside their zone (at most 3 degrees from the central meridian), both
// hemispheres, checked against PROJ's UTM on the same ellipsoid.
struct ZonePoint {
    double lon;
    double lat;
    long zone; // negative: southern hemisphere
};

void PrintTo(const ZonePoint& p, std::ostream* os)
{
    *os << "(" << p.lon << ", " << p.lat << ") zone " << p.zone;
}

const ZonePoint kZonePoints[] = {
    {-105.0, 40.0, 13},  {-107.9, 39.5, 13},  {-102.1, 41.25, 13}, {-104.5, 0.5, 13},   {9.0, 45.0, 32},
    {11.95, 47.3, 32},   {6.05, 36.1, 32},    {-122.4, 37.8, 10},  {-71.0, 42.35, 19},  {-149.9, 61.2, 6},
    {24.9, 60.2, 35},    {-2.99, 79.5, 30},   {139.7, 35.7, 54},   {151.2, -33.9, -56}, {18.4, -33.9, -34},
    {-58.4, -34.6, -21}, {-70.6, -53.2, -19}, {174.8, -41.3, -60}, {-177.0, -15.0, -1}, {15.0, -0.01, -33},
};

class UtmAgainstProj : public ::testing::TestWithParam<ZonePoint> {
protected:
    void SetUp() override
    {
        const ZonePoint& p = GetParam();
        const std::string definition =
            "+proj=utm +zone=" + std::to_string(std::labs(p.zone)) + (p.zone < 0 ? " +south" : "") + " +ellps=clrk66";
        ctx = proj_context_create();
        pj = proj_create(ctx, definition.c_str());
        ASSERT_NE(pj, nullptr) << definition;
    }
    void TearDown() override
    {
        if (pj)
            proj_destroy(pj);
        proj_context_destroy(ctx);
    }
    PJ_CONTEXT* ctx = nullptr;
    PJ* pj = nullptr;
};

TEST_P(UtmAgainstProj, ForwardWithinAMillimetre)
{
    const ZonePoint& p = GetParam();
    const PJ_COORD in = proj_coord(p.lon * kPi / 180.0, p.lat * kPi / 180.0, 0, 0);
    const PJ_COORD ref = proj_trans(pj, PJ_FWD, in);
    ASSERT_EQ(utmTools::utmforint(kClarkeA, kClarkeB, 0.9996, p.zone), 0);
    double x = 0, y = 0;
    ASSERT_EQ(utmTools::utmfor_degrees(p.lon, p.lat, &x, &y), 0);
    EXPECT_NEAR(x, ref.xy.x, 1e-3);
    EXPECT_NEAR(y, ref.xy.y, 1e-3);
}

TEST_P(UtmAgainstProj, InverseOfProjCoordinatesWithinAMillimetre)
{
    const ZonePoint& p = GetParam();
    const PJ_COORD xy = proj_trans(pj, PJ_FWD, proj_coord(p.lon * kPi / 180.0, p.lat * kPi / 180.0, 0, 0));
    ASSERT_EQ(utmTools::utminvint(kClarkeA, kClarkeB, 0.9996, p.zone), 0);
    double lon = 0, lat = 0;
    ASSERT_EQ(utmTools::utminv_degrees(xy.xy.x, xy.xy.y, &lon, &lat), 0);
    // A millimetre on the ground is about 1e-8 degrees of latitude.
    EXPECT_NEAR(lat, p.lat, 1e-8);
    EXPECT_NEAR(lon, p.lon, 1e-8 / std::cos(p.lat * kPi / 180.0));
}

TEST_P(UtmAgainstProj, RoundTripToANanodegree)
{
    const ZonePoint& p = GetParam();
    // Forward and inverse are separately truncated series, not exact inverses of
    // each other: they meet to a nanodegree in the middle of the zone, and drift
    // to a few nanodegrees (half a millimetre) towards its edges.
    const double centralMeridian = 6.0 * std::labs(p.zone) - 183.0;
    const double tolerance = std::fabs(p.lon - centralMeridian) <= 2.0 ? 1e-9 : 1e-8;
    ASSERT_EQ(utmTools::utmforint(kClarkeA, kClarkeB, 0.9996, p.zone), 0);
    ASSERT_EQ(utmTools::utminvint(kClarkeA, kClarkeB, 0.9996, p.zone), 0);
    double x = 0, y = 0, lon = 0, lat = 0;
    ASSERT_EQ(utmTools::utmfor_degrees(p.lon, p.lat, &x, &y), 0);
    ASSERT_EQ(utmTools::utminv_degrees(x, y, &lon, &lat), 0);
    EXPECT_NEAR(lon, p.lon, tolerance);
    EXPECT_NEAR(lat, p.lat, tolerance);
}

INSTANTIATE_TEST_SUITE_P(ZonePoints, UtmAgainstProj, ::testing::ValuesIn(kZonePoints));

// The batch form gives what one call per point gives, failures included
// (NaN, counted), on both hemispheres' parameter sets and a sphere.
TEST(UtmProjectionSet, BatchInverseAgreesWithSingleCalls)
{
    struct Set {
        double a, b;
        long zone;
    };
    const Set sets[] = {{kClarkeA, kClarkeB, 13}, {6378137.0, 6356752.314140356, -56}, {6371000.0, 6371000.0, 31}};
    const double nan = std::nan("");
    std::vector<double> xs, ys;
    for (double x : {-3.0e6, 160000.0, 499999.9, 500000.0, 833000.0, 1.2e6, 4.0e6})
        for (double y : {-2.0e7, -9.0e6, -1.0, 0.0, 3.7e6, 7.9e6, 9.32e6, 9.99e6, 1.0e7, 1.6e7, 3.0e7}) {
            xs.push_back(x);
            ys.push_back(y);
        }
    xs.push_back(nan);
    ys.push_back(0.0);
    xs.push_back(500000.0);
    ys.push_back(nan);
    for (const Set& set : sets) {
        UtmProjection p;
        ASSERT_EQ(p.init(set.a, set.b, 0.9996, set.zone), 0);
        std::vector<double> lon(xs.size()), lat(xs.size());
        const std::size_t failed = p.inverse(xs.size(), xs.data(), ys.data(), lon.data(), lat.data());
        std::size_t expectedFailures = 0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            double oneLon = 0, oneLat = 0;
            const int status = p.inverse(xs[i], ys[i], &oneLon, &oneLat);
            if (status != 0) {
                ++expectedFailures;
                EXPECT_TRUE(std::isnan(lon[i]) && std::isnan(lat[i])) << xs[i] << ", " << ys[i];
                continue;
            }
            // Input that is no number gives no number either way.
            const auto same = [](double a, double b) {
                return std::isnan(a) ? std::isnan(b) : std::fabs(a - b) <= 1e-13;
            };
            EXPECT_TRUE(same(lon[i], oneLon)) << xs[i] << ", " << ys[i] << " zone " << set.zone << ": " << lon[i];
            EXPECT_TRUE(same(lat[i], oneLat)) << xs[i] << ", " << ys[i] << " zone " << set.zone << ": " << lat[i];
        }
        EXPECT_EQ(failed, expectedFailures) << "zone " << set.zone;
        // The ellipsoidal series refuse points far outside the zone.
        EXPECT_EQ(expectedFailures > 0, set.a != set.b) << "zone " << set.zone;
    }
}

// Along both edges of a zone (3 degrees from its central meridian) from 80 S
// to 84 N, where the series are least accurate: the distance on the ground
// between our position and PROJ's stays within a millimetre, forward and
// inverse, on both ellipsoids the files use.
TEST(UtmAgainstProjAlongTheZoneEdges, WithinAMillimetreOnTheGround)
{
    struct Ellipsoid {
        const char* name;
        double a, b;
    };
    const Ellipsoid ellipsoids[] = {{"clrk66", kClarkeA, kClarkeB}, {"GRS80", 6378137.0, 6356752.314140356}};
    PJ_CONTEXT* ctx = proj_context_create();
    for (const Ellipsoid& e : ellipsoids) {
        PJ* pj = proj_create(ctx, (std::string("+proj=utm +zone=13 +ellps=") + e.name).c_str());
        ASSERT_NE(pj, nullptr);
        UtmProjection ours;
        ASSERT_EQ(ours.init(e.a, e.b, 0.9996, 13), 0);
        double worstForward = 0, worstInverse = 0;
        for (double lat = -80.0; lat <= 84.0; lat += 0.25) {
            for (double lon : {-108.0, -102.0}) {
                const double lam = lon * kPi / 180.0, phi = lat * kPi / 180.0;
                const PJ_COORD ref = proj_trans(pj, PJ_FWD, proj_coord(lam, phi, 0, 0));
                double x = 0, y = 0;
                ASSERT_EQ(ours.forward(lam, phi, &x, &y), 0);
                worstForward = std::max(worstForward, std::hypot(x - ref.xy.x, y - ref.xy.y));
                double backLam = 0, backPhi = 0;
                ASSERT_EQ(ours.inverse(ref.xy.x, ref.xy.y, &backLam, &backPhi), 0);
                const PJ_COORD landed = proj_trans(pj, PJ_FWD, proj_coord(backLam, backPhi, 0, 0));
                worstInverse = std::max(worstInverse, std::hypot(landed.xy.x - ref.xy.x, landed.xy.y - ref.xy.y));
            }
        }
        EXPECT_LE(worstForward, 1e-3) << e.name;
        EXPECT_LE(worstInverse, 1e-3) << e.name;
        proj_destroy(pj);
    }
    proj_context_destroy(ctx);
}

// Other programs load the conversions from the shared library by their C++ names.
TEST(UtmLibrary, SharedLibraryExportsTheConversions)
{
    void* handle = dlopen(VELMORA_UTM_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    using Init = int (*)(double, double, double, long);
    using Convert = int (*)(double, double, double*, double*);
    for (const char* name :
         {"_ZN8utmTools9utmforintEdddl", "_ZN8utmTools9utminvintEdddl", "_ZN8utmTools6utmforEddPdS0_",
          "_ZN8utmTools6utminvEddPdS0_", "_ZN8utmTools14utmfor_degreesEddPdS0_", "_ZN8utmTools14utminv_degreesEddPdS0_",
          "_ZN8utmToolsaSERKS_"})
        EXPECT_NE(dlsym(handle, name), nullptr) << name;
    auto init = reinterpret_cast<Init>(dlsym(handle, "_ZN8utmTools9utminvintEdddl"));
    auto inverse = reinterpret_cast<Convert>(dlsym(handle, "_ZN8utmTools14utminv_degreesEddPdS0_"));
    ASSERT_TRUE(init && inverse);
    ASSERT_EQ(init(kClarkeA, kClarkeB, 0.9996, 13), 0);
    double lon = 0, lat = 0;
    ASSERT_EQ(inverse(500000.0, 0.0, &lon, &lat), 0);
    EXPECT_NEAR(lon, -105.0, 1e-12);
    dlclose(handle);
}

} // namespace
