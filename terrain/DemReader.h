#pragma once
// Reader for USGS Digital Elevation Model files in the fixed-format ASCII layout:
// one type A header record, then one type B record per south-to-north profile.
// Handles geographic files (arc-second coordinates) and UTM files (metres,
// converted to degrees on their datum's ellipsoid), elevations in metres or
// feet, scaled by the header's vertical resolution.
//
// Returns false when the file cannot be opened or its first profile cannot be
// found. A damaged file is refused (false, no samples) with a warning that
// names it and says what is wrong: a header without a usable grid, a profile
// count or a grid size the data does not hold, profiles cut short, numbered
// out of order or malformed, elevations outside the header's range. Voids
// (-32767, -32768, and cells no profile reaches) are not heights: they take
// the height of the nearest samples within a few steps, and a warning says how
// many; farther ones stay void (noData) for the height query to pass over.
// UTM grids are converted on their datum's ellipsoid (NAD27 and unknown:
// Clarke 1866; WGS84 and NAD83: GRS 80; WGS72: its own).
#include <string>
#include <string_view>

class TerrainArea;

bool readDEM(TerrainArea& area, const std::string& path);
// The same on the file's bytes already in memory; `fileName` names them in
// the warnings.
bool readDEMData(TerrainArea& area, std::string_view text, const std::string& fileName = "(in memory)");
