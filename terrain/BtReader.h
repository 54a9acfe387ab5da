#pragma once
// Reader for binary terrain (BT) files, versions 1.0 to 1.3: a 256-byte
// little-endian header, then the samples column by column, each column from
// south to north. Samples are 32-bit floats, 32-bit or 16-bit integers; integer
// grids keep 16 bits. UTM extents stay in metres here: the area reading turns
// them into degrees afterwards, on the ellipsoid of the file's datum.
//
// The extents are the outer edges of the grid (each sample the centre of its
// cell); the area's bounds are the outermost samples, half a cell further in.
// When the header says the projection is in a .prj beside the file and there
// is one, its system (geographic, or a UTM zone and the ellipsoid it names)
// replaces the header's zone and datum.
//
// Returns false when the file cannot be opened or is of no known version. A
// damaged file is refused (false, no samples) with a warning naming it and the
// fault: a header cut short, a grid the file's length cannot hold (checked
// before allocating), float samples that are not 4 bytes, heights beyond
// 100 km, an unusable .prj. Voids (-32768, and the huge negative floats some
// writers use) are no heights: they take the height of the nearest samples
// within a few steps, and a warning says how many; farther ones stay void.
#include <cstddef>
#include <string>

class TerrainArea;

bool readBT(TerrainArea& area, const std::string& path);
// The same on the file's bytes already in memory; `fileName` names them in the
// warnings, `prj` is the text of the .prj beside them (null: there is none).
bool readBTData(TerrainArea& area, const unsigned char* data, std::size_t size,
                const std::string& fileName = "(in memory)", const std::string* prj = nullptr);
// Where the .prj of a BT file is: its name with the extension replaced.
std::string btPrjPath(const std::string& path);
