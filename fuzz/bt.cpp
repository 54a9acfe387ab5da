// BT reader on arbitrary bytes: no crash, no read or write outside the grid.
#include "terrain/BtReader.h"
#include "terrain/TerrainArea.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Keep every input fast: a header may ask for any grid size.
    TerrainArea::setSampleLimit(std::size_t(1) << 20);
    TerrainArea area;
    if (readBTData(area, data, size)) {
        area.cornersToDegrees();
        volatile double sink = area.sample(area.columns - 1, area.rows - 1);
        (void)sink;
    }
    return 0;
}
