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

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct ElevationFiles {
    std::string dir;
    std::string dem;
    std::string bt;

    ~ElevationFiles() {
        // GDAL leaves side files (.aux.xml, .prj) beside what it wrote.
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    ElevationFiles() {
        GDALAllRegister();
        char pattern[] = "/tmp/velmora-bench-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        dir = pattern;
        dem = dir + "/tile.dem";
        bt = dir + "/tile.bt";

        const int n = 1201;
        GDALDatasetH mem = GDALCreate(GDALGetDriverByName("MEM"), "", n, n, 1, GDT_Int16, nullptr);
        double transform[6] = {10.0 - 1.5 / 3600, 3.0 / 3600, 0, 46.0 + 1.5 / 3600, 0, -3.0 / 3600};
        GDALSetGeoTransform(mem, transform);
        OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
        OSRSetFromUserInput(srs, "EPSG:4326");
        OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
        GDALSetSpatialRef(mem, srs);
        std::vector<std::int16_t> heights(static_cast<std::size_t>(n) * n);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                heights[static_cast<std::size_t>(r) * n + c] = static_cast<std::int16_t>((c * 7 + r * 13) % 4000);
        if (GDALRasterIO(GDALGetRasterBand(mem, 1), GF_Write, 0, 0, n, n, heights.data(), n, n, GDT_Int16, 0, 0) !=
            CE_None)
            std::abort();
        const char* demOptions[] = {"PRODUCT=DEFAULT", nullptr};
        GDALClose(GDALCreateCopy(GDALGetDriverByName("USGSDEM"), dem.c_str(), mem, FALSE,
                                 const_cast<char**>(demOptions), nullptr, nullptr));
        GDALClose(GDALCreateCopy(GDALGetDriverByName("BT"), bt.c_str(), mem, FALSE, nullptr, nullptr, nullptr));
        GDALClose(mem);
        OSRDestroySpatialReference(srs);
    }
};

const ElevationFiles& files() {
    static const ElevationFiles f;
    return f;
}

void readWithGdal(benchmark::State& state, const std::string& path) {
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

void BM_ReadDem_Velmora(benchmark::State& state) {
    const std::string& path = files().dem;
    for (auto _ : state) {
        TerrainArea area;
        if (!readDEM(area, path))
            state.SkipWithError("could not read the DEM");
        benchmark::DoNotOptimize(area.samples16.data());
    }
}
BENCHMARK(BM_ReadDem_Velmora)->Unit(benchmark::kMillisecond);

void BM_ReadDem_Gdal(benchmark::State& state) {
    readWithGdal(state, files().dem);
}
BENCHMARK(BM_ReadDem_Gdal)->Unit(benchmark::kMillisecond);

void BM_ReadBt_Velmora(benchmark::State& state) {
    const std::string& path = files().bt;
    for (auto _ : state) {
        TerrainArea area;
        if (!readBT(area, path))
            state.SkipWithError("could not read the BT file");
        benchmark::DoNotOptimize(area.samples16.data());
    }
}
BENCHMARK(BM_ReadBt_Velmora)->Unit(benchmark::kMillisecond);

void BM_ReadBt_Gdal(benchmark::State& state) {
    readWithGdal(state, files().bt);
}
BENCHMARK(BM_ReadBt_Gdal)->Unit(benchmark::kMillisecond);

// A million points spread over a zone.
constexpr int kPoints = 1000000;

std::vector<std::pair<double, double>> utmPoints() {
    std::vector<std::pair<double, double>> points;
    points.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i)
        points.emplace_back(300000.0 + (i % 1000) * 400.0, 1000000.0 + (i / 1000) * 7000.0);
    return points;
}

void BM_UtmInverse_Velmora(benchmark::State& state) {
    const auto points = utmPoints();
    utmTools::utminvint(6378206.4, 6356583.8, 0.9996, 13);
    for (auto _ : state) {
        double sum = 0.0;
        for (const auto& [x, y] : points) {
            double lon = 0, lat = 0;
            utmTools::utminv(x, y, &lon, &lat);
            sum += lon + lat;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_UtmInverse_Velmora)->Unit(benchmark::kMillisecond);

void BM_UtmInverse_Proj(benchmark::State& state) {
    const auto points = utmPoints();
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* pj = proj_create(ctx, "+proj=utm +zone=13 +ellps=clrk66");
    if (!pj) {
        state.SkipWithError("PROJ could not set up the projection");
        proj_context_destroy(ctx);
        return;
    }
    std::vector<PJ_COORD> coords(points.size());
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t i = 0; i < points.size(); ++i)
            coords[i] = proj_coord(points[i].first, points[i].second, 0, 0);
        state.ResumeTiming();
        proj_trans_array(pj, PJ_INV, coords.size(), coords.data());
        benchmark::DoNotOptimize(coords.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    proj_destroy(pj);
    proj_context_destroy(ctx);
}
BENCHMARK(BM_UtmInverse_Proj)->Unit(benchmark::kMillisecond);

}  // namespace
