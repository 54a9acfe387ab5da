#pragma once
// The demo world's bodies as they look, made from Debian's data packages where
// they are installed: the Earth's clouds, colour maps of the Moon, Mars and
// the gas giant, the ring's colour across its width (stellarium-data), height
// pictures with craters for the Moon and Mars, and the Bright Star Catalogue
// for the sky (xplanet).
//
// A missing source leaves its files out, with a line naming the file and the
// package it comes from; the planet list names the files all the same, and the
// engine warns and keeps its procedural look for each one it cannot read.
#include "tools/databuilder/ImageFiles.h"
#include "tools/databuilder/OutputFiles.h"
#include "tools/databuilder/RingPicture.h"

#include <filesystem>
#include <string>
#include <vector>

struct BodyMapSources {
    std::filesystem::path textures; // stellarium-data's textures folder
    std::filesystem::path starCatalogue; // xplanet's stars/BSC

    static BodyMapSources installed();

    std::filesystem::path cloudMap() const { return textures / "earth-clouds.png"; }
    std::filesystem::path clearGroundMap() const { return textures / "earth_cmap.png"; }
    std::filesystem::path moonMap() const { return textures / "moon_4k.jpg"; }
    std::filesystem::path marsMap() const { return textures / "mars.png"; }
    std::filesystem::path gasGiantMap() const { return textures / "saturn.png"; }
    std::filesystem::path ringProfile() const { return textures / "saturn_rings_radial.png"; }
};

// Where the outputs go, relative to the data folder (the planet list and the
// main configuration name them with "Data/" in front).
const char* cloudPictureFile();
const char* moonColourMapFile();
const char* moonHeightPictureFile();
const char* marsColourMapFile();
const char* marsHeightPictureFile();
const char* gasGiantColourMapFile();
const char* starCatalogueFile();

constexpr int kCloudWidth = 1024;
constexpr int kCloudHeight = 512;
constexpr int kMoonHeightWidth = 2048;
constexpr int kMoonHeightHeight = 1024;
constexpr int kMarsHeightWidth = 2048;
constexpr int kMarsHeightHeight = 1024;

// A picture file decoded to 8-bit RGB, with its alpha (255 where it has none)
// in *alpha when given. False, with the reason, when it cannot be read.
bool readPictureFile(const std::filesystem::path& path, Picture& rgb, std::vector<std::uint8_t>* alpha,
                     std::string* error);

// The cloud picture: the coarse cloud map sharpened with fractal detail on the
// sphere (so the layer holds up low down and has no seam), white. With the
// cloudless Earth (`clearGround`) the alpha is how much brighter the cloud map
// is than that ground, towards white; without it, the cloud map's brightness.
// 4 channels, top row first, equirectangular.
Picture makeCloudPicture(const Picture& cloudMap, int width, int height, const Picture* clearGround = nullptr);

// The ring picture (see RingPicture.h) from a radial profile: the profile's
// first row runs from the inner edge (left) to the outer edge (right), its
// colour the ring's colour (brightened so its brightest channel is 235) and
// its alpha the ring's opacity there.
RingPixels ringFromProfile(const Picture& profile, const std::vector<std::uint8_t>& alpha, int width = 64,
                           int height = 256);

// The height pictures with craters. The Moon's maria are lowered where its
// colour map is dark; Mars's craters are fewer and worn.
Picture makeMoonHeightPicture(const Picture& moonColourMap, double reliefHeight);
Picture makeMarsHeightPicture(double reliefHeight);

// Uncompressed 32-bit TGA of a 4-channel picture (bottom row first, BGRA).
Bytes encodeTgaRgba(const Picture& picture);

// Makes everything above whose sources are there. The ring picture is not
// written here (the procedural builder owns ring.tga); see ringFromProfile.
// Report lines go to *report, one per missing source. False only when a file
// could not be written. Cached cube pictures of a body whose files changed
// are removed.
bool buildBodyMaps(OutputFiles& out, const BodyMapSources& sources, const std::filesystem::path& planetsXml,
                   std::string* report);

// HEIGHT of the named PLANET in a planet list (or RADIUS / 1000 without one),
// `fallback` when missing.
double planetReliefHeight(const std::filesystem::path& planetsXml, const char* body, double fallback);
