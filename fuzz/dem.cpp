// USGS DEM reader on arbitrary bytes: no crash, no read or write outside the
// grid, no undefined arithmetic on hostile header numbers.
#include "terrain/DemReader.h"
#include "terrain/TerrainArea.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool once = [] {
        // Keep every input fast: a header may ask for any grid size, and the
        // warnings about bad headers would drown the fuzzer's own output.
        TerrainArea::setSampleLimit(std::size_t(1) << 16);
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    (void)once;
    TerrainArea area;
    if (readDEMData(area, std::string_view(reinterpret_cast<const char*>(data), size))) {
        area.computeMinMax();
        volatile double sink = area.sample(area.columns - 1, area.rows - 1);
        (void)sink;
        // The planet's lookup over the area's bounds, off them and at a corner.
        if (area.isUTM)
            area.cornersToDegrees();
        const double west = area.west(), east = area.east(), south = area.south(), north = area.north();
        volatile double height = area.heightAt((west + east) / 2, (south + north) / 2) + area.heightAt(west, south) +
            area.heightAt(east + 1.0, north + 1.0);
        (void)height;
    }
    return 0;
}
