#pragma once
// Builders for small elevation files, and helpers to run GDAL on them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// A USGS DEM in the fixed-format ASCII layout, written field by field at the
// header offsets real files use. Reals are written Fortran style ("D" exponent).
struct DemFile {
    std::string name = "fixture";
    int referenceSystem = 0; // 0 geographic (arc-seconds), 1 UTM (metres)
    int zone = 0;
    int elevationUnit = 2; // 1 feet, 2 metres
    double corners[8] = {}; // (x, y) of SW, NW, NE, SE
    double minElevation = 0;
    double maxElevation = 0;
    double resolution[3] = {3, 3, 1};
    std::size_t dataStart = 1024; // 864: old short header; 1024 or 893: newer header
    int datum = 0; // written for the newer header only
    struct Profile {
        double x = 0;
        double y = 0;
        std::vector<int> elevations;
    };
    std::vector<Profile> profiles;

    static std::string real(double v, int width = 24, int precision = 15)
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%*.*E", width, precision, v);
        std::string s(buf);
        for (char& c : s)
            if (c == 'E')
                c = 'D';
        return s;
    }
    static std::string integer(long v, int width = 6)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%*ld", width, v);
        return buf;
    }

    std::string text() const
    {
        std::string out(dataStart, ' ');
        auto put = [&](std::size_t offset, const std::string& field) { out.replace(offset, field.size(), field); };
        put(0, name.substr(0, 40));
        put(156, integer(referenceSystem) + integer(zone));
        put(528, integer(referenceSystem == 0 ? 3 : 2) + integer(elevationUnit));
        std::string c;
        for (double v : corners)
            c += real(v);
        put(546, c + real(minElevation) + real(maxElevation));
        // Resolutions are 12-character fields written without blanks between them.
        put(816, real(resolution[0], 12, 6) + real(resolution[1], 12, 6) + real(resolution[2], 12, 6));
        put(852, integer(1) + integer(static_cast<long>(profiles.size())));
        if (dataStart > 892) {
            // Vertical datum 0 before the horizontal one, as GDAL writes them: a
            // datum code of 1 alone would look like the first profile's "1 1".
            put(884, integer(0, 4));
            put(890, integer(datum, 2));
        }
        for (std::size_t i = 0; i < profiles.size(); ++i) {
            const Profile& p = profiles[i];
            std::string record = integer(1) + integer(static_cast<long>(i) + 1) +
                integer(static_cast<long>(p.elevations.size())) + integer(1) + real(p.x) + real(p.y) + real(0) +
                real(minElevation) + real(maxElevation);
            for (int e : p.elevations)
                record += integer(e);
            out += record + "\n";
        }
        return out;
    }

    // A geographic grid of `columns` x `rows` samples from (west, south) in
    // degrees at `spacing` arc-seconds, elevation f(c, r).
    template <class F> static DemFile geographic(double west, double south, int columns, int rows, double spacing, F f)
    {
        DemFile d;
        d.referenceSystem = 0;
        d.resolution[0] = d.resolution[1] = spacing;
        const double x0 = west * 3600.0, y0 = south * 3600.0;
        const double x1 = x0 + (columns - 1) * spacing, y1 = y0 + (rows - 1) * spacing;
        const double c[8] = {x0, y0, x0, y1, x1, y1, x1, y0};
        std::copy(std::begin(c), std::end(c), d.corners);
        int lo = 1 << 30, hi = -(1 << 30);
        for (int col = 0; col < columns; ++col) {
            Profile p;
            p.x = x0 + col * spacing;
            p.y = y0;
            for (int r = 0; r < rows; ++r) {
                const int e = f(col, r);
                lo = std::min(lo, e);
                hi = std::max(hi, e);
                p.elevations.push_back(e);
            }
            d.profiles.push_back(p);
        }
        d.minElevation = lo;
        d.maxElevation = hi;
        return d;
    }
};

// Little-endian BT header writer for the versions the reader knows.
struct BtFile {
    std::string version = "1.3";
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    int bytesPerSample = 2;
    bool floats = false;
    int utmFlag = 0; // 1.0 to 1.2; 1.3 writes it as the units field
    int zone = 0;
    double left = 0, right = 0, bottom = 0, top = 0;
    std::vector<double> samples; // column by column, south to north
    std::size_t truncateTo = 0; // cut the file to this many bytes when non-zero

    std::string bytes() const
    {
        std::string h(256, '\0');
        auto put = [&](std::size_t offset, const void* p, std::size_t n) {
            h.replace(offset, n, static_cast<const char*>(p), n);
        };
        auto i16 = [&](std::size_t o, int v) {
            std::int16_t x = static_cast<std::int16_t>(v);
            put(o, &x, 2);
        };
        auto i32 = [&](std::size_t o, std::int32_t v) { put(o, &v, 4); };
        auto f32 = [&](std::size_t o, double v) {
            float x = static_cast<float>(v);
            put(o, &x, 4);
        };
        auto f64 = [&](std::size_t o, double v) { put(o, &v, 8); };
        const std::string magic = "binterr" + version;
        put(0, magic.data(), magic.size());
        i32(10, columns);
        i32(14, rows);
        if (version == "1.0") {
            i32(18, bytesPerSample);
            i16(22, utmFlag);
            i16(24, zone);
            f32(26, left);
            f32(30, right);
            f32(34, bottom);
            f32(38, top);
            i16(42, floats ? 1 : 0);
        } else {
            i16(18, bytesPerSample);
            i16(20, floats ? 1 : 0);
            i16(22, utmFlag);
            i16(24, zone);
            f64(28, left);
            f64(36, right);
            f64(44, bottom);
            f64(52, top);
        }
        std::string out = h;
        for (double v : samples) {
            if (floats) {
                float x = static_cast<float>(v);
                out.append(reinterpret_cast<const char*>(&x), 4);
            } else if (bytesPerSample == 4) {
                std::int32_t x = static_cast<std::int32_t>(v);
                out.append(reinterpret_cast<const char*>(&x), 4);
            } else {
                std::int16_t x = static_cast<std::int16_t>(v);
                out.append(reinterpret_cast<const char*>(&x), 2);
            }
        }
        if (truncateTo)
            out.resize(truncateTo);
        return out;
    }
};

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// True when the GDAL command-line tools can be run here.
inline bool haveGdal()
{
    return std::system("gdal_translate --version > /dev/null 2>&1") == 0;
}

// Runs a shell command quietly; true on success.
inline bool run(const std::string& command)
{
    return std::system((command + " > /dev/null 2>&1").c_str()) == 0;
}

struct XyzPoint {
    double x, y, z;
};

// GDAL's XYZ dump of a raster: one line per pixel centre.
inline std::vector<XyzPoint> readXyz(const std::string& path)
{
    std::vector<XyzPoint> points;
    std::ifstream in(path);
    XyzPoint p{};
    while (in >> p.x >> p.y >> p.z)
        points.push_back(p);
    return points;
}
