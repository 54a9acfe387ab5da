#pragma once
// Reader for binary terrain (BT) files, versions 1.0 to 1.3: a 256-byte
// little-endian header, then the samples column by column, each column from
// south to north. Samples are 32-bit floats, 32-bit or 16-bit integers; integer
// grids keep 16 bits. UTM extents stay in metres here: the area reading turns
// them into degrees afterwards.
//
// Returns false when the file cannot be opened, is of no known version, or its
// header describes no usable grid. A file that ends early is not an error: the
// samples it never gave keep the no-data value and count in the minimum.
#include <cstddef>
#include <string>

class TerrainArea;

bool readBT(TerrainArea& area, const std::string& path);
// The same on the file's bytes already in memory.
bool readBTData(TerrainArea& area, const unsigned char* data, std::size_t size);
