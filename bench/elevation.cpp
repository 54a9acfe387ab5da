// Elevation files and UTM: our readers against GDAL's, our inverse projection
// against PROJ's. The files are written once by GDAL into a temporary folder:
// one degree at 3 arc-seconds (1201 x 1201), as a USGS DEM and as a BT file.
#include "terrain/BtReader.h"
#include "terrain/DemReader.h"
#include "terrain/TerrainArea.h"
#include "terrain/utmTools.h"

#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_srs_api.h>
#include <proj.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Writes the same synthetic 1201 x 1201 tile as a USGS DEM and as a BT file, so every reader is
// measured on identical heights.
struct ElevationFiles {
    std::string dir;
    std::string dem;
    std::string bt;

    // Runs at process exit, since the only instance is the static inside files(); the single
    // quotes keep the shell from splitting the folder path.
    ~ElevationFiles()
    {
        // GDAL leaves side files (.aux.xml, .prj) beside what it wrote.
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    ElevationFiles()
    {
        // Registers GDAL's drivers, which GDALGetDriverByName needs before it can find MEM,
        // USGSDEM and BT.
        GDALAllRegister();
        // mkdtemp replaces the six X characters in place, so after success pattern holds the
        // folder's path.
        char pattern[] = "/tmp/velmora-bench-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        dir = pattern;
        dem = dir + "/tile.dem";
        bt = dir + "/tile.bt";

        const int n = 1201;
        GDALDatasetH mem = GDALCreate(GDALGetDriverByName("MEM"), "", n, n, 1, GDT_Int16, nullptr);
        // The top-left corner lies half a pixel (1.5 arc-seconds) west and north of 10 E, 46 N, so
        // pixel centres fall on whole 3-arc-second steps: column 1200 sits at 10 + 1200 * 3 / 3600
        // = 11 E, and row 1200 at 45 N.
        double transform[6] = {10.0 - 1.5 / 3600, 3.0 / 3600, 0, 46.0 + 1.5 / 3600, 0, -3.0 / 3600};
        GDALSetGeoTransform(mem, transform);
        OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
        OSRSetFromUserInput(srs, "EPSG:4326");
        // Longitude first, the order the geotransform above is written in.
        OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
        GDALSetSpatialRef(mem, srs);
        std::vector<std::int16_t> heights(static_cast<std::size_t>(n) * n);
        // The values stay within 0..3999, so they fit int16; for example c = 1200, r = 1200 gives
        // 8400 + 15600 = 24000, and 24000 % 4000 = 0.
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                heights[static_cast<std::size_t>(r) * n + c] = static_cast<std::int16_t>((c * 7 + r * 13) % 4000);
        if (GDALRasterIO(GDALGetRasterBand(mem, 1), GF_Write, 0, 0, n, n, heights.data(), n, n, GDT_Int16, 0, 0) !=
            CE_None)
            std::abort();
        const char* demOptions[] = {"PRODUCT=DEFAULT", nullptr};
        // Both files are copied from the one in-memory raster, so the DEM and BT tiles carry the
        // same heights.
        GDALClose(GDALCreateCopy(GDALGetDriverByName("USGSDEM"), dem.c_str(), mem, FALSE,
                                 const_cast<char**>(demOptions), nullptr, nullptr));
        GDALClose(GDALCreateCopy(GDALGetDriverByName("BT"), bt.c_str(), mem, FALSE, nullptr, nullptr, nullptr));
        GDALClose(mem);
        OSRDestroySpatialReference(srs);
    }
};

// Built on the first call, which each benchmark makes before its timing loop, so writing the files
// is never timed.
const ElevationFiles& files()
{
    static const ElevationFiles f;
    return f;
}

// Opening, reading the whole band as float and closing all fall inside each timed iteration, as
// with our readers. The buffer keeps its size between iterations, so only the first iteration
// allocates it.
void readWithGdal(benchmark::State& state, const std::string& path)
{
    std::vector<float> heights;
    for (auto _ : state) {
        GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
        if (!ds) {
            state.SkipWithError("GDAL could not open the file");
            return;
        }
        const int w = GDALGetRasterXSize(ds), h = GDALGetRasterYSize(ds);
        heights.resize(static_cast<std::size_t>(w) * h);
        if (GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 0, 0, w, h, heights.data(), w, h, GDT_Float32, 0, 0) !=
            CE_None)
            state.SkipWithError("GDAL could not read the raster");
        benchmark::DoNotOptimize(heights.data());
        GDALClose(ds);
    }
}

void BM_ReadDem_Velmora(benchmark::State& state)
{
    const std::string& path = files().dem;
    for (auto _ : state) {
        // A fresh area each iteration, so no samples or allocations carry over from the previous
        // read.
        TerrainArea area;
        if (!readDEM(area, path))
            state.SkipWithError("could not read the DEM");
        benchmark::DoNotOptimize(area.samples16.data());
    }
}
BENCHMARK(BM_ReadDem_Velmora)->Unit(benchmark::kMillisecond);

void BM_ReadDem_Gdal(benchmark::State& state)
{
    readWithGdal(state, files().dem);
}
BENCHMARK(BM_ReadDem_Gdal)->Unit(benchmark::kMillisecond);

void BM_ReadBt_Velmora(benchmark::State& state)
{
    const std::string& path = files().bt;
    for (auto _ : state) {
        TerrainArea area;
        if (!readBT(area, path))
            state.SkipWithError("could not read the BT file");
        benchmark::DoNotOptimize(area.samples16.data());
    }
}
BENCHMARK(BM_ReadBt_Velmora)->Unit(benchmark::kMillisecond);

void BM_ReadBt_Gdal(benchmark::State& state)
{
    readWithGdal(state, files().bt);
}
BENCHMARK(BM_ReadBt_Gdal)->Unit(benchmark::kMillisecond);

// A million points spread over a zone.
constexpr int kPoints = 1000000;

// 1000 columns 400 m apart (x from 300000 to 699600) and 1000 rows 7000 m apart (y from 1000000 to
// 7993000).
std::vector<std::pair<double, double>> utmPoints()
{
    std::vector<std::pair<double, double>> points;
    points.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i)
        points.emplace_back(300000.0 + (i % 1000) * 400.0, 1000000.0 + (i / 1000) * 7000.0);
    return points;
}

void BM_UtmInverse_Velmora(benchmark::State& state)
{
    const auto points = utmPoints();
    // Sets the state that utminv reads, so it must come before the loop. The semi-axes are those
    // of the Clarke 1866 ellipsoid, matching +ellps=clrk66 and zone 13 in ProjInverse.
    utmTools::utminvint(6378206.4, 6356583.8, 0.9996, 13);
    for (auto _ : state) {
        double sum = 0.0;
        for (const auto& [x, y] : points) {
            double lon = 0, lat = 0;
            utmTools::utminv(x, y, &lon, &lat);
            // Summing keeps every result in use, so the calls cannot be dropped.
            sum += lon + lat;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_UtmInverse_Velmora)->Unit(benchmark::kMillisecond);

// PROJ's throughput as its users call it: one proj_trans_generic over the
// coordinates in place. Their values are put back before every run (not timed).
struct ProjInverse {
    // Members are initialised in declaration order, so ctx exists before pj is made from it. pj
    // may be null; callers check it before running.
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* pj = proj_create(ctx, "+proj=utm +zone=13 +ellps=clrk66");
    std::vector<double> xs, ys;
    ~ProjInverse()
    {
        if (pj)
            proj_destroy(pj);
        proj_context_destroy(ctx);
    }
    // proj_trans_generic overwrites xs and ys with its results, so they must be refilled before
    // each run; after the first call the resizes change nothing.
    void reset(const std::vector<std::pair<double, double>>& points)
    {
        xs.resize(points.size());
        ys.resize(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            xs[i] = points[i].first;
            ys[i] = points[i].second;
        }
    }
    // Returns the count of points transformed. Both arrays use a stride of one double, and the
    // null z and t arrays leave those components out.
    std::size_t run()
    {
        return proj_trans_generic(pj, PJ_INV, xs.data(), sizeof(double), xs.size(), ys.data(), sizeof(double),
                                  ys.size(), nullptr, 0, 0, nullptr, 0, 0);
    }
};

void BM_UtmInverse_Proj(benchmark::State& state)
{
    const auto points = utmPoints();
    ProjInverse proj;
    if (!proj.pj) {
        state.SkipWithError("PROJ could not set up the projection");
        return;
    }
    for (auto _ : state) {
        // Refilling the arrays is left out of the timing, so only the transform itself is
        // measured.
        state.PauseTiming();
        proj.reset(points);
        state.ResumeTiming();
        benchmark::DoNotOptimize(proj.run());
        benchmark::DoNotOptimize(proj.xs.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_UtmInverse_Proj)->Unit(benchmark::kMillisecond);

// --- side by side: how many times faster than the peer ----------------------
// Each pair runs alternately, so both see the same machine load; the counter
// is the ratio of the medians (peer time / our time, above 1: we are faster),
// in CPU time of the thread.

// CPU time of this thread: the machine is shared, and wall time mostly
// measures who else is running.
double threadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // For example 2 s and 500000000 ns give 2.5.
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

template <class F> double secondsOf(F&& f)
{
    const double start = threadSeconds();
    f();
    return threadSeconds() - start;
}

// Taken by value, so sorting leaves the caller's samples in their order. With seven samples index
// 3 is the true middle; with an even count it is the upper of the two middle values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class Ours, class Peer>
void sideBySide(benchmark::State& state, const char* counter, Ours&& ours, Peer&& peer)
{
    // Each benchmark iteration adds this many samples per side; with Iterations(1) below, each
    // median is taken over seven runs.
    constexpr int kRounds = 7;
    std::vector<double> oursTimes, peerTimes;
    for (auto _ : state) {
        for (int i = 0; i < kRounds; ++i) {
            oursTimes.push_back(secondsOf(ours));
            peerTimes.push_back(secondsOf(peer));
        }
    }
    // If the peer's median is 30 ms and ours is 10 ms, the counter reads 3.0.
    const double ratio = median(peerTimes) / median(oursTimes);
    state.counters[counter] = ratio;
    state.counters["ours_ms"] = median(oursTimes) * 1e3;
    state.counters["peer_ms"] = median(peerTimes) * 1e3;
    std::fprintf(stderr, "%s: %.2f x (ours %.2f ms, peer %.2f ms, medians of %zu)\n", counter, ratio,
                 median(oursTimes) * 1e3, median(peerTimes) * 1e3, oursTimes.size());
}

// Aborts rather than skipping, since no benchmark state reaches it inside the timed lambda.
// Returning the middle sample gives DoNotOptimize a value that depends on the read.
double gdalRead(const std::string& path)
{
    GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
    if (!ds)
        std::abort();
    const int w = GDALGetRasterXSize(ds), h = GDALGetRasterYSize(ds);
    std::vector<float> heights(static_cast<std::size_t>(w) * h);
    if (GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 0, 0, w, h, heights.data(), w, h, GDT_Float32, 0, 0) != CE_None)
        std::abort();
    GDALClose(ds);
    return heights[heights.size() / 2];
}

void BM_SideBySide_DemVersusGdal(benchmark::State& state)
{
    const std::string& path = files().dem;
    sideBySide(
        state, "dem_x_faster_than_gdal",
        [&] {
            TerrainArea area;
            benchmark::DoNotOptimize(readDEM(area, path));
        },
        [&] { benchmark::DoNotOptimize(gdalRead(path)); });
}
// One iteration holds all seven alternating rounds; the ratio counter is the result that matters.
BENCHMARK(BM_SideBySide_DemVersusGdal)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SideBySide_BtVersusGdal(benchmark::State& state)
{
    const std::string& path = files().bt;
    sideBySide(
        state, "bt_x_faster_than_gdal",
        [&] {
            TerrainArea area;
            benchmark::DoNotOptimize(readBT(area, path));
        },
        [&] { benchmark::DoNotOptimize(gdalRead(path)); });
}
BENCHMARK(BM_SideBySide_BtVersusGdal)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SideBySide_UtmInverseVersusProj(benchmark::State& state)
{
    const auto points = utmPoints();
    ProjInverse proj;
    if (!proj.pj) {
        state.SkipWithError("PROJ could not set up the projection");
        return;
    }
    UtmProjection ours;
    ours.init(6378206.4, 6356583.8, 0.9996, 13);
    // The input is split into x and y arrays once, outside the measured rounds, while PROJ's copy
    // back before each round is timed on its side.
    std::vector<double> lon(points.size()), lat(points.size()), xs(points.size()), ys(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        xs[i] = points[i].first;
        ys[i] = points[i].second;
    }
    sideBySide(
        state, "utm_inverse_x_faster_than_proj",
        [&] {
            // The batch form, as PROJ's is.
            benchmark::DoNotOptimize(ours.inverse(points.size(), xs.data(), ys.data(), lon.data(), lat.data()));
            benchmark::DoNotOptimize(lon.data());
            benchmark::DoNotOptimize(lat.data());
        },
        [&] {
            proj.reset(points); // copying the input belongs to PROJ's in-place interface
            benchmark::DoNotOptimize(proj.run());
        });
}
BENCHMARK(BM_SideBySide_UtmInverseVersusProj)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
