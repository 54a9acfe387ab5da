#include "terrain/BtReader.h"

#include "terrain/TerrainArea.h"

#include <QtGlobal>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kHeaderSize = 256;
constexpr std::size_t kMagicSize = 10;
// Voids further than this many samples from any height stay void.
constexpr int kVoidReach = 8;
// No terrain on any planet reaches this far from its datum: a height beyond it
// is data read the wrong way (integers taken as floats), not a height.
constexpr double kHighestPlausible = 100000.0;
constexpr float kSmallestFloat = 1.17549435e-38f; // the smallest normal float

// Little-endian fields of the header.
std::int16_t int16At(const unsigned char* h, std::size_t offset)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(h[offset] | (h[offset + 1] << 8)));
}

std::uint32_t uint32At(const unsigned char* h, std::size_t offset)
{
    return std::uint32_t(h[offset]) | (std::uint32_t(h[offset + 1]) << 8) | (std::uint32_t(h[offset + 2]) << 16) |
        (std::uint32_t(h[offset + 3]) << 24);
}

std::int32_t int32At(const unsigned char* h, std::size_t offset)
{
    return static_cast<std::int32_t>(uint32At(h, offset));
}

float float32At(const unsigned char* h, std::size_t offset)
{
    const std::uint32_t bits = uint32At(h, offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double float64At(const unsigned char* h, std::size_t offset)
{
    const std::uint64_t bits = std::uint64_t(uint32At(h, offset)) | (std::uint64_t(uint32At(h, offset + 4)) << 32);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Datum codes of the header: EPSG datum codes, also as GDAL writes them (plus
// 2000), and the small USGS codes of older files.
TerrainArea::Datum datumOfCode(int code)
{
    switch (code) {
    case 1:
    case 6267:
    case 8267:
        return TerrainArea::Datum::Nad27;
    case 2:
    case 6322:
    case 8322:
        return TerrainArea::Datum::Wgs72;
    case 3:
    case 6326:
    case 8326:
        return TerrainArea::Datum::Wgs84;
    case 4:
    case 6269:
    case 8269:
        return TerrainArea::Datum::Nad83;
    default:
        return TerrainArea::Datum::Unknown;
    }
}

bool containsAny(const std::string& text, std::initializer_list<const char*> parts)
{
    for (const char* part : parts)
        if (text.find(part) != std::string::npos)
            return true;
    return false;
}

// The number after `name"` up to the next ']' of a WKT PARAMETER.
bool wktParameter(const std::string& wkt, const char* name, double& value)
{
    const std::string key = std::string("PARAMETER[\"") + name + "\"";
    const std::size_t at = wkt.find(key);
    if (at == std::string::npos)
        return false;
    const char* start = wkt.c_str() + at + key.size();
    while (*start == ',' || *start == ' ')
        ++start;
    char* end = nullptr;
    value = std::strtod(start, &end);
    return end != start && std::isfinite(value);
}

struct PrjProjection {
    bool utm = false;
    int zone = 0; // negative: southern hemisphere
    // The ellipsoid's axes as the .prj gives them; 0 when it gives none.
    double major = 0.0;
    double minor = 0.0;
    TerrainArea::Datum datum = TerrainArea::Datum::Unknown; // by name, when there are no axes
};

// SPHEROID["name",a,1/f] (or ELLIPSOID[...]): any ellipsoid the file names,
// not only those of the datums we know by name. 1/f = 0 is a sphere.
bool wktEllipsoid(const std::string& wkt, double& major, double& minor)
{
    for (const char* key : {"SPHEROID[\"", "ELLIPSOID[\""}) {
        const std::size_t at = wkt.find(key);
        if (at == std::string::npos)
            continue;
        const std::size_t nameEnd = wkt.find('"', at + std::strlen(key));
        if (nameEnd == std::string::npos)
            return false;
        const char* p = wkt.c_str() + nameEnd + 1;
        while (*p == ',' || *p == ' ')
            ++p;
        char* end = nullptr;
        const double a = std::strtod(p, &end);
        if (end == p)
            return false;
        p = end;
        while (*p == ',' || *p == ' ')
            ++p;
        const double inverseFlattening = std::strtod(p, &end);
        if (end == p || !(a > 0.0) || !std::isfinite(a) || !(inverseFlattening >= 0.0) ||
            !std::isfinite(inverseFlattening) || (inverseFlattening > 0.0 && inverseFlattening <= 1.0))
            return false;
        major = a;
        minor = inverseFlattening == 0.0 ? a : a * (1.0 - 1.0 / inverseFlattening);
        return true;
    }
    return false;
}

// The projection of a .prj beside a BT file (WKT, as GDAL writes it): a
// geographic system, or a UTM zone on a datum. False for anything else.
bool parsePrj(const std::string& wkt, PrjProjection& out)
{
    const bool projected = wkt.find("PROJCS[") != std::string::npos;
    if (!projected && wkt.find("GEOGCS[") == std::string::npos)
        return false;
    if (!wktEllipsoid(wkt, out.major, out.minor)) {
        out.major = out.minor = 0.0;
        if (containsAny(wkt, {"1927", "NAD27", "Clarke"}))
            out.datum = TerrainArea::Datum::Nad27;
        else if (containsAny(wkt, {"1972", "WGS72", "WGS 72"}))
            out.datum = TerrainArea::Datum::Wgs72;
        else if (containsAny(wkt, {"1983", "NAD83", "GRS 1980", "GRS80"}))
            out.datum = TerrainArea::Datum::Nad83;
        else if (containsAny(wkt, {"1984", "WGS84", "WGS 84"}))
            out.datum = TerrainArea::Datum::Wgs84;
    }
    if (!projected) {
        out.utm = false;
        return true;
    }
    double centralMeridian = 0, scale = 0, falseEasting = 0, falseNorthing = 0, latitudeOfOrigin = 0;
    if (wkt.find("Transverse_Mercator") == std::string::npos ||
        !wktParameter(wkt, "central_meridian", centralMeridian) || !wktParameter(wkt, "scale_factor", scale) ||
        !wktParameter(wkt, "false_easting", falseEasting) || !wktParameter(wkt, "false_northing", falseNorthing))
        return false;
    wktParameter(wkt, "latitude_of_origin", latitudeOfOrigin);
    const double zone = (centralMeridian + 183.0) / 6.0;
    if (std::fabs(zone - std::round(zone)) > 1e-9 || zone < 1.0 || zone > 60.0 || std::fabs(scale - 0.9996) > 1e-9 ||
        falseEasting != 500000.0 || latitudeOfOrigin != 0.0 || (falseNorthing != 0.0 && falseNorthing != 10000000.0))
        return false;
    out.utm = true;
    out.zone = static_cast<int>(std::round(zone)) * (falseNorthing != 0.0 ? -1 : 1);
    return true;
}

bool readFrom(TerrainArea& area, const unsigned char* data, std::size_t size, const std::string& fileName,
              const std::string* prj)
{
    area.floatSamples = false;
    const char* file = fileName.c_str();

    if (size < kMagicSize)
        return false;
    const char* versions[] = {"binterr1.0", "binterr1.1", "binterr1.2", "binterr1.3"};
    int version = -1;
    for (int v = 0; v < 4; ++v) {
        if (std::memcmp(data, versions[v], kMagicSize) == 0)
            version = v;
    }
    if (version < 0)
        return false;

    auto refuse = [&](const char* format, long long a = 0, long long b = 0, long long c = 0) {
        char what[200];
        std::snprintf(what, sizeof what, format, a, b, c);
        qWarning("BT file %s refused: %s", file, what);
        area.samples16.clear();
        area.samples32.clear();
        area.columns = 0;
        area.rows = 0;
        return false;
    };

    if (size < kHeaderSize)
        return refuse("it ends inside its header (%lld of 256 bytes)", static_cast<long long>(size));

    const unsigned char* h = data;
    area.columns = int32At(h, 10);
    area.rows = int32At(h, 14);
    int bytesPerSample = 0;
    int datum = 0;
    bool externalProjection = false;
    if (version == 0) {
        bytesPerSample = int32At(h, 18);
        area.isUTM = int16At(h, 22) == 1;
        area.utmZone = int16At(h, 24);
        area.left = float32At(h, 26);
        area.right = float32At(h, 30);
        area.bottom = float32At(h, 34);
        area.top = float32At(h, 38);
        area.floatSamples = int16At(h, 42) == 1;
    } else {
        bytesPerSample = int16At(h, 18);
        area.floatSamples = int16At(h, 20) == 1;
        area.utmZone = int16At(h, 24);
        datum = int16At(h, 26);
        // 1.3 replaced the UTM flag by a units field; a zone marks UTM there.
        area.isUTM = version == 3 ? area.utmZone != 0 : int16At(h, 22) == 1;
        area.left = float64At(h, 28);
        area.right = float64At(h, 36);
        area.bottom = float64At(h, 44);
        area.top = float64At(h, 52);
        externalProjection = version >= 2 && int16At(h, 60) == 1;
        // The 1.3 vertical scale at 62 is not applied: heights are taken as metres.
    }

    // A projection in the .prj beside the file wins over the header's zone,
    // whose sign some writers flip.
    area.setEllipsoidForDatum(datumOfCode(datum));
    if (externalProjection && !prj)
        qWarning("BT file %s says its projection is in a .prj beside it, and there is none: the header's zone %d is "
                 "taken",
                 file, int(area.utmZone));
    if (externalProjection && prj) {
        PrjProjection projection;
        if (!parsePrj(*prj, projection))
            return refuse("its .prj holds no geographic system and no UTM zone");
        area.isUTM = projection.utm;
        area.utmZone = static_cast<std::int16_t>(projection.utm ? projection.zone : 0);
        area.setEllipsoidForDatum(projection.datum);
        if (projection.major > 0.0) {
            area.ellipsoidMajor = projection.major;
            area.ellipsoidMinor = projection.minor;
        }
    }
    if (!area.isUTM)
        area.setEllipsoidForDatum(TerrainArea::Datum::Unknown);

    if (area.columns <= 0 || area.rows <= 0)
        return refuse("its header declares %lld x %lld samples", area.columns, area.rows);
    if (bytesPerSample != 2 && bytesPerSample != 4)
        return refuse("its header declares %lld bytes per sample", bytesPerSample);
    if (area.floatSamples && bytesPerSample != 4)
        return refuse("its header declares float samples of %lld bytes", bytesPerSample);
    const std::size_t sampleSize = static_cast<std::size_t>(bytesPerSample);
    const std::size_t count = static_cast<std::size_t>(area.columns) * static_cast<std::size_t>(area.rows);
    // Checked against the file's length before anything is allocated.
    if (count > (size - kHeaderSize) / sampleSize)
        return refuse("its header declares %lld x %lld samples of %lld bytes, more than the file holds", area.columns,
                      area.rows, bytesPerSample);
    if (!std::isfinite(area.left) || !std::isfinite(area.right) || !std::isfinite(area.bottom) ||
        !std::isfinite(area.top) || !(area.right > area.left) || !(area.top > area.bottom))
        return refuse("its extents are empty or no numbers");

    // The extents are the outer edges of the grid, each sample the centre of
    // its cell: the area spans the outermost samples, half a cell further in.
    // A single column (or row) spans no width that way: it keeps its cell's,
    // and its one sample answers across it.
    const double stepX = (area.right - area.left) / area.columns;
    const double stepY = (area.top - area.bottom) / area.rows;
    area.gridWest = area.left + stepX / 2;
    area.gridSouth = area.bottom + stepY / 2;
    if (area.columns > 1) {
        area.left += stepX / 2;
        area.right -= stepX / 2;
    }
    if (area.rows > 1) {
        area.bottom += stepY / 2;
        area.top -= stepY / 2;
    }
    area.gridStepX = stepX;
    area.gridStepY = stepY;
    area.cornersFromExtents();

    if (!area.allocate())
        return refuse("no grid of %lld x %lld samples could be allocated", area.columns, area.rows);

    // Integer no-data is -32768; float files mark voids with -32768 or with
    // huge negative numbers (and nothing that is no number is a height).
    const unsigned char* samples = data + kHeaderSize;
    std::size_t implausible = 0;
    const auto noData16 = static_cast<std::int16_t>(TerrainArea::noData);
    const auto noData32 = static_cast<float>(TerrainArea::noData);
    if (area.floatSamples) {
        float* out = area.samples32.data();
        std::memcpy(out, samples, count * 4);
        for (std::size_t i = 0; i < count; ++i) {
            const float v = out[i];
            if (!std::isfinite(v) || v == -32768.0f || v < -1.0e30f) {
                out[i] = noData32;
            } else if (std::fabs(v) > kHighestPlausible || (v != 0.0f && std::fabs(v) < kSmallestFloat)) {
                // Beyond any relief, or a subnormal number: integers read as
                // floats (any height below 8 388 608 reads as one).
                ++implausible;
            }
        }
    } else if (sampleSize == 4) {
        std::int16_t* out = area.samples16.data();
        for (std::size_t i = 0; i < count; ++i) {
            const std::int32_t v = int32At(samples, i * 4);
            // Floats read as integers are numbers of a billion and more.
            if (v > kHighestPlausible || v < -kHighestPlausible)
                ++implausible;
            // Integer grids keep 16 bits.
            out[i] = v == -32768 ? noData16 : static_cast<std::int16_t>(v);
        }
    } else {
        std::int16_t* out = area.samples16.data();
        std::memcpy(out, samples, count * 2);
        if constexpr (std::endian::native != std::endian::little) {
            for (std::size_t i = 0; i < count; ++i)
                out[i] = int16At(samples, i * 2);
        }
        for (std::size_t i = 0; i < count; ++i)
            if (out[i] == -32768)
                out[i] = noData16;
    }
    if (implausible > 0)
        return refuse(area.floatSamples ? "%lld samples are no heights (float flag on integer data?)"
                                        : "%lld samples are no heights (floats read as integers?)",
                      static_cast<long long>(implausible));

    std::size_t left = 0;
    const std::size_t filled = area.fillVoids(kVoidReach, &left);
    if (filled > 0 || left > 0)
        qWarning("BT file %s: %zu void samples filled from their neighbours, %zu left to the planet", file, filled,
                 left);
    if (left == count)
        return refuse("it holds no heights, only voids");
    area.computeMinMax();
    return true;
}

} // namespace

bool readBTData(TerrainArea& area, const unsigned char* data, std::size_t size, const std::string& fileName,
                const std::string* prj)
{
    return readFrom(area, data, data ? size : 0, fileName, prj);
}

std::string btPrjPath(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + ".prj";
    return path.substr(0, dot) + ".prj";
}

bool readBT(TerrainArea& area, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    if (length < 0)
        return false;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(length));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), length))
        return false;
    std::string prj;
    bool havePrj = false;
    if (std::ifstream prjFile{btPrjPath(path), std::ios::binary}) {
        prj.assign(std::istreambuf_iterator<char>(prjFile), std::istreambuf_iterator<char>());
        havePrj = true;
    }
    return readFrom(area, bytes.data(), bytes.size(), path, havePrj ? &prj : nullptr);
}
