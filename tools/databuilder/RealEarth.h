#pragma once
// The real Earth of the demo world, made from Debian's data packages where they
// are installed: the colour map from xplanet-images, and from the ETOPO5
// relief of ferret-datasets (through GDAL, gdal-bin) the global height picture
// and a few terrain areas written by GDAL itself as USGS DEM and BT files.
//
// Without the packages nothing is written and the Earth stays procedural: the
// planet list names these files all the same, and the engine warns about each
// missing one and falls back.
#include "tools/databuilder/OutputFiles.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>
#include <vector>

struct RealEarthSources {
    std::filesystem::path colourMap; // equirectangular colour picture, longitude -180 at the left
    std::filesystem::path relief; // ETOPO5: 4320 x 2161 samples, 5 arc-minutes, from 0 E and 90 N
    QString gdalTranslate;
    QString gdalWarp;

    // The packages' own files and GDAL's programs found on PATH.
    static RealEarthSources installed();
    // What is missing, or empty when everything is there.
    std::string missing() const;
};

// One terrain area cut from the relief. Bounds are the positions of the
// outermost samples: degrees on a geographic grid, metres on a UTM grid.
struct TerrainCut {
    enum class Format { UsgsDem, Bt };

    std::string name; // NAME of the area and of its marker
    std::string file; // relative to the data folder
    Format format = Format::UsgsDem;
    int utmZone = 0; // 0: geographic; else a northern UTM zone on Clarke 1866 (NAD27)
    double west = 0.0;
    double east = 0.0;
    double south = 0.0;
    double north = 0.0;
    double spacing = 0.0; // between neighbouring samples, both ways

    int columns() const;
    int rows() const;
};

// The Alps (geographic USGS DEM), the Himalaya (geographic BT, float samples)
// and Hawaii (USGS DEM on a UTM grid).
const std::vector<TerrainCut>& terrainCuts();

// Where the colour map and the height picture go, relative to the data folder.
const char* earthColourMapFile();
const char* earthHeightPictureFile();
// The height picture's size: the largest power-of-two height the 2161 rows of
// ETOPO5 fill, twice as wide for the whole circle of longitude.
constexpr int kEarthHeightWidth = 4096;
constexpr int kEarthHeightHeight = 2048;
// The body whose cube-face cache the new data makes stale.
const char* earthBodyName();

// The Earth's relief scale (HEIGHT, metres) from a planet list: the PLANET
// named Earth, its HEIGHT or else RADIUS / 1000 as the engine defaults it.
// `fallback` when the file, the planet or a positive value is missing.
double earthReliefHeight(const std::filesystem::path& planetsXml, double fallback);

// GDAL's view of the relief as a VRT: the ETOPO5 grid (read from `rawGrid`, a
// raw 16-bit file of 4320 x 2161 samples) turned to run from 180 W, so that
// areas anywhere, Hawaii included, are cut with plain longitudes.
std::string reliefVrt(const std::string& rawGrid);

enum class RealEarthOutcome {
    Built, // GDAL ran; changed files were written
    UpToDate, // the stamp matched: GDAL was not run
    Unavailable, // packages missing: nothing written, the Earth stays procedural
    Failed, // packages there, but a step failed (see the report)
};

// Makes the real Earth's files under out.directory(). The GDAL work is skipped
// when the stamp file ".stamp-realearth" says the inputs and outputs are the
// ones of the last build. When an Earth file changes, the Earth's cached cube
// pictures are removed so the engine computes them from the new data.
// `report` gets a line for the user.
RealEarthOutcome buildRealEarth(OutputFiles& out, const RealEarthSources& sources, std::string* report);
