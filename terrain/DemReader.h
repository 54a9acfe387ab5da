#pragma once
// Reader for USGS Digital Elevation Model files in the fixed-format ASCII layout:
// one type A header record, then one type B record per south-to-north profile.
// Handles geographic files (arc-second coordinates) and UTM files (metres,
// converted to degrees on the Clarke 1866 ellipsoid), elevations in metres or
// feet, scaled by the header's vertical resolution.
//
// Returns false when the file cannot be opened, its first profile cannot be
// found, or its header describes no usable grid (the area then has no samples).
// A file that ends early is not an error: samples it never gave end up at the
// file's lowest height.
#include <string>
#include <string_view>

class TerrainArea;

bool readDEM(TerrainArea& area, const std::string& path);
// The same on the file's bytes already in memory.
bool readDEMData(TerrainArea& area, std::string_view text);
