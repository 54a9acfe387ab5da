/*
 * Turns installed source files into the demo bodies' data files and writes them through
 * OutputFiles: an equirectangular cloud picture with fractal-sharpened alpha, copied or re-encoded
 * colour maps, crater height pictures for the Moon and Mars, and the star catalogue. buildBodyMaps
 * drives it, taking each source in turn: it checks the file exists, decodes it with Qt, derives
 * the output and puts it. Missing or unreadable sources add a line to the shared report instead of
 * failing. When any file of a body is written, that body's cached cube pictures are removed.
 * ringFromProfile and encodeTgaRgba are helpers for pictures built elsewhere.
 */
#include "tools/databuilder/BodyMaps.h"

#include "scene/CatmullRom.h"
#include "tools/databuilder/Craters.h"
#include "tools/databuilder/CubeCache.h"

#include <QDomDocument>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

// Lines are joined with a newline only between them, so the report never starts with an empty
// line, and every line carries the same prefix.
void note(std::string* report, const std::string& line)
{
    *report += std::string(report->empty() ? "" : "\n") + "velmora-data: " + line;
}

// Smoothstep, with zero slope at both ends: 0 stays 0, 0.5 stays 0.5, 1 stays 1, and 0.25 becomes
// 0.15625.
double fade(double t)
{
    return t * t * (3.0 - 2.0 * t);
}

// Brightness (0 ... 1) of an equirectangular picture at a longitude and
// latitude, the columns wrapping around, the rows ending at the poles. The
// texels are blended with Catmull-Rom weights: bilinear blending has a crease
// at every texel edge, which a steep curve on top (a cloud's alpha) turns into
// the hard edges of the coarse map's texels. `luminance` weighs the channels
// as the eye does; otherwise they count alike.
double brightnessAt(const Picture& picture, double longitude, double latitude, bool luminance = false)
{
    // Texel centres sit on whole numbers. With width 1024, longitude 0 gives 511.5, half-way
    // between the two middle texels, and longitude -180 gives -0.5.
    const double x = (longitude + 180.0) / 360.0 * picture.width - 0.5;
    const double y = (90.0 - latitude) / 180.0 * picture.height - 0.5;
    const double b = catmull_rom::at(x, y, [&](long long c, long long r) {
        // The double modulo wraps negative columns too: c = -1 with width 1024 gives 1023, so the
        // seam at longitude ±180 blends across.
        const int column = static_cast<int>(((c % picture.width) + picture.width) % picture.width);
        // Rows clamp instead of wrapping, so samples past a pole repeat its edge row.
        const int row = static_cast<int>(std::clamp<long long>(r, 0, picture.height - 1));
        const std::uint8_t* p = picture.at(column, row);
        if (picture.channels < 3)
            return p[0] / 255.0;
        return (luminance ? 0.30 * p[0] + 0.59 * p[1] + 0.11 * p[2] : (p[0] + p[1] + p[2]) / 3.0) / 255.0;
    });
    // Catmull-Rom weights can overshoot beyond the texel values near sharp steps, so the result is
    // clamped back into range.
    return std::clamp(b, 0.0, 1.0);
}

std::uint8_t byte(double v)
{
    // Rounds, then clamps: 255.6 becomes 255 and -0.4 becomes 0.
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

bool missingSource(const fs::path& source, const char* package, const char* what, std::string* report)
{
    // The error_code overload means a path that cannot be checked counts as missing instead of
    // throwing.
    std::error_code ec;
    if (fs::is_regular_file(source, ec))
        return false;
    note(report, std::string("no ") + what + ": missing " + source.string() + " (" + package + ")");
    return true;
}

} // namespace

BodyMapSources BodyMapSources::installed()
{
    BodyMapSources s;
    s.textures = "/usr/share/stellarium/textures";
    s.starCatalogue = "/usr/share/xplanet/stars/BSC";
    return s;
}

const char* cloudPictureFile()
{
    return "Textures/earth_clouds.tga";
}
const char* moonColourMapFile()
{
    return "Textures/moon.jpg";
}
const char* moonHeightPictureFile()
{
    return "Terrain/moon_height.bmp";
}
const char* marsColourMapFile()
{
    return "Textures/mars.bmp";
}
const char* marsHeightPictureFile()
{
    return "Terrain/mars_height.bmp";
}
const char* gasGiantColourMapFile()
{
    return "Textures/saturn.bmp";
}
const char* starCatalogueFile()
{
    return "Stars/bsc.txt";
}

bool readPictureFile(const fs::path& path, Picture& rgb, std::vector<std::uint8_t>* alpha, std::string* error)
{
    QImage image;
    // On failure, rgb and *alpha are left as they were.
    if (!image.load(QString::fromStdString(path.string()))) {
        *error = "cannot read " + path.string();
        return false;
    }
    // Converting every format to RGBA8888 lets the loop read four bytes per pixel whatever the
    // file held.
    image = image.convertToFormat(QImage::Format_RGBA8888);
    rgb = Picture(image.width(), image.height(), 3);
    if (alpha)
        alpha->assign(std::size_t(image.width()) * image.height(), 255);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            rgb.set(x, y, line[4 * x], line[4 * x + 1], line[4 * x + 2]);
            if (alpha)
                (*alpha)[std::size_t(y) * image.width() + x] = line[4 * x + 3];
        }
    }
    return true;
}

Picture makeCloudPicture(const Picture& cloudMap, int width, int height, const Picture* clearGround)
{
    Picture picture(width, height, 4);
    // An empty cloud map leaves the picture exactly as constructed, at the requested size.
    if (cloudMap.width <= 0 || cloudMap.height <= 0)
        return picture;
    const bool withGround = clearGround && clearGround->width > 0 && clearGround->height > 0;
    for (int y = 0; y < height; ++y) {
        // Pixel centres: row 0 of 512 lies at latitude 90 - 0.5 * 180 / 512, about 89.82.
        const double latitude = 90.0 - (y + 0.5) * 180.0 / height;
        const double cl = std::cos(latitude * kDegree), sl = std::sin(latitude * kDegree);
        for (int x = 0; x < width; ++x) {
            const double longitude = -180.0 + (x + 0.5) * 360.0 / width;
            // Detail from about the map's texel size down to a few kilometres,
            // strongest at the cloud edges, so clear sky stays clear and the
            // thick decks stay closed.
            const double detail = sphereFractal(cl * std::sin(longitude * kDegree), sl,
                                                cl * std::cos(longitude * kDegree), 7, 24.0, 0xC10D5u);
            double a;
            if (withGround) {
                // The map is the Earth with its clouds: a cloud is what is
                // brighter than the ground beneath it, as a share of the way
                // from that ground to white. Bright deserts and ice are ground,
                // not cloud; thin cloud lets the ground show through.
                const double seen = brightnessAt(cloudMap, longitude, latitude, true);
                const double ground = brightnessAt(*clearGround, longitude, latitude, true);
                // Example: seen 0.8 over ground 0.3 gives 0.5 / 0.67, about 0.75. The 0.1 floor
                // keeps near-white ground (above 0.87) from dividing by almost nothing.
                const double cover = std::clamp((seen - ground) / std::max(0.97 - ground, 0.1), 0.0, 1.0);
                // Weighs the detail by 1.0 at cover 0.5 and by 0.3 at cover 0 or 1.
                const double edge = 0.3 + 2.8 * cover * (1.0 - cover);
                // Ignoring detail, cover 0.15 and below becomes fully clear, and cover 0.75 and
                // above becomes fully opaque.
                a = fade(std::clamp((cover + 0.25 * edge * detail - 0.15) / 0.6, 0.0, 1.0));
            } else {
                const double base = brightnessAt(cloudMap, longitude, latitude);
                const double edge = 0.3 + 2.8 * base * (1.0 - base);
                const double cover = base + 0.3 * edge * detail;
                // Ignoring detail, brightness 0.18 maps to clear and 0.68 to opaque.
                a = fade(std::clamp((cover - 0.18) / 0.5, 0.0, 1.0));
            }
            // Thick cloud a little grey underneath, thin cloud white.
            const double white = 255.0 * (1.0 - 0.12 * a * a);
            std::uint8_t* p = picture.at(x, y);
            p[0] = p[1] = p[2] = byte(white);
            p[3] = byte(255.0 * a);
        }
    }
    return picture;
}

RingPixels ringFromProfile(const Picture& profile, const std::vector<std::uint8_t>& alpha, int width, int height)
{
    RingPixels ring;
    // An empty profile, or an alpha shorter than its first row, gives an empty RingPixels.
    if (profile.width <= 0 || profile.height <= 0 || alpha.size() < std::size_t(profile.width))
        return ring;
    ring.width = width;
    ring.height = height;
    ring.rgba.resize(std::size_t(width) * height * 4);
    // The profile's colours are dim (its viewer brightens them by lighting);
    // the engine shows a picture as it is, so the brightest channel of the
    // profile becomes 235 and the rest keep their proportions.
    int brightest = 1;
    for (int x = 0; x < profile.width; ++x)
        for (int ch = 0; ch < 3; ++ch)
            brightest = std::max<int>(brightest, profile.at(x, 0)[ch]);
    const double gain = 235.0 / brightest;
    for (int y = 0; y < height; ++y) {
        // The top row is the outer edge; sample the profile at the row's middle.
        const double t = std::clamp((height - 1 - y + 0.5) / height * profile.width - 0.5, 0.0, profile.width - 1.0);
        const int i0 = std::clamp(static_cast<int>(std::floor(t)), 0, profile.width - 1);
        const int i1 = std::min(i0 + 1, profile.width - 1);
        const double f = std::clamp(t - std::floor(t), 0.0, 1.0);
        double value[4];
        for (int ch = 0; ch < 3; ++ch)
            value[ch] = gain * ((1 - f) * profile.at(i0, 0)[ch] + f * profile.at(i1, 0)[ch]);
        // Alpha is interpolated without the gain, so opacity keeps the profile's values.
        value[3] = (1 - f) * alpha[i0] + f * alpha[i1];
        // Every column of a row is identical: the ring varies only across its width.
        for (int x = 0; x < width; ++x) {
            std::uint8_t* out = &ring.rgba[(std::size_t(y) * width + x) * 4];
            for (int ch = 0; ch < 4; ++ch)
                out[ch] = byte(value[ch]);
        }
    }
    return ring;
}

Picture makeMoonHeightPicture(const Picture& moonColourMap, double reliefHeight)
{
    CraterWorld world;
    world.bodyRadius = 1737400.0;
    world.reliefHeight = reliefHeight;
    world.fractalAmplitude = 1800.0;
    world.fractalSeed = 0x400Du;
    world.craters = CraterPopulation{0x5E1E7Eu, 30000, 3000.0, 250000.0, 2.0};
    world.weathering = 0.0;
    // The world keeps only a pointer, which stays valid because moonColourMap outlives the
    // makeCraterHeightPicture call below.
    world.colourMap = &moonColourMap;
    world.mariaBrightness = 0.38;
    world.mariaDepth = 1800.0;
    return makeCraterHeightPicture(world, kMoonHeightWidth, kMoonHeightHeight);
}

Picture makeMarsHeightPicture(double reliefHeight)
{
    CraterWorld world;
    world.bodyRadius = 3389500.0;
    world.reliefHeight = reliefHeight;
    world.fractalAmplitude = 4000.0;
    world.fractalSeed = 0x3A125u;
    world.craters = CraterPopulation{0x3A1254u, 4000, 10000.0, 400000.0, 2.0};
    // With no colour map set here, Mars gets no maria lowering.
    world.weathering = 0.6;
    return makeCraterHeightPicture(world, kMarsHeightWidth, kMarsHeightHeight);
}

Bytes encodeTgaRgba(const Picture& picture)
{
    RingPixels rgba;
    rgba.width = picture.width;
    rgba.height = picture.height;
    // Four-channel pictures are copied whole. Any other count is expanded below.
    rgba.rgba = picture.channels == 4 ? picture.pixels : std::vector<std::uint8_t>{};
    if (picture.channels != 4) {
        rgba.rgba.reserve(std::size_t(picture.width) * picture.height * 4);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const std::uint8_t* p = picture.at(x, y);
                const std::uint8_t g = p[0];
                // Pictures with fewer than 3 channels repeat their first byte as grey, dropping
                // any second channel. Alpha is always opaque.
                for (const std::uint8_t b :
                     {g, picture.channels >= 3 ? p[1] : g, picture.channels >= 3 ? p[2] : g, std::uint8_t(255)})
                    rgba.rgba.push_back(b);
            }
    }
    return encodeTga32(rgba);
}

double planetReliefHeight(const fs::path& planetsXml, const char* body, double fallback)
{
    QFile file(QString::fromStdString(planetsXml.string()));
    QDomDocument document;
    // An unreadable file or malformed XML gives the fallback.
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return fallback;
    const QDomNodeList planets = document.elementsByTagName("PLANET");
    for (int i = 0; i < planets.count(); ++i) {
        const QDomElement planet = planets.at(i).toElement();
        // Only the first PLANET with this NAME is used. If its value is invalid, the result is the
        // fallback without looking further.
        if (planet.attribute("NAME") != QLatin1String(body))
            continue;
        bool ok = false;
        double height = planet.attribute("HEIGHT").toDouble(&ok);
        if (!planet.hasAttribute("HEIGHT"))
            height = planet.attribute("RADIUS").toDouble(&ok) * 0.001;
        return ok && height > 0.0 && std::isfinite(height) ? height : fallback;
    }
    return fallback;
}

bool buildBodyMaps(OutputFiles& out, const BodyMapSources& sources, const fs::path& planetsXml, std::string* report)
{
    // Comparing with the count at entry means failures from earlier builders do not make this call
    // return false.
    const int failedBefore = out.failed;
    std::string error;
    // Clearing the shared error means each read's message is reported once and never carries over.
    const auto failed = [&](const std::string& what) {
        note(report, what + ": " + error);
        error.clear();
    };

    if (!missingSource(sources.cloudMap(), "stellarium-data", "cloud picture", report)) {
        Picture clouds;
        if (readPictureFile(sources.cloudMap(), clouds, nullptr, &error)) {
            // The same package's cloudless Earth tells cloud from bright ground.
            Picture ground;
            // The ground read has its own error string, so its failure only downgrades the clouds
            // and is never counted as a failure.
            std::string groundError;
            const bool withGround = readPictureFile(sources.clearGroundMap(), ground, nullptr, &groundError);
            if (!withGround)
                note(report,
                     "clouds from brightness alone: missing " + sources.clearGroundMap().string() +
                         " (stellarium-data)");
            out.put(cloudPictureFile(),
                    encodeTgaRgba(makeCloudPicture(clouds, kCloudWidth, kCloudHeight, withGround ? &ground : nullptr)));
        } else {
            failed("no cloud picture");
        }
    }

    if (!missingSource(sources.moonMap(), "stellarium-data", "Moon colour map and height picture", report)) {
        // Counting writes lets the cube cache be removed only when this body actually produced a
        // file.
        const int before = out.written;
        Picture moon;
        if (readPictureFile(sources.moonMap(), moon, nullptr, &error)) {
            // The colour map is copied as the original bytes, while the decoded picture only feeds
            // the maria.
            out.put(moonColourMapFile(), readFileBytes(sources.moonMap()));
            const double height = planetReliefHeight(planetsXml, "Moon", 9000.0);
            out.put(moonHeightPictureFile(), encodeBmpGrey(makeMoonHeightPicture(moon, height)));
        } else {
            failed("no Moon colour map");
        }
        if (out.written > before)
            removeCubePictures(out.directory(), "Moon");
    }

    if (!missingSource(sources.marsMap(), "stellarium-data", "Mars colour map and height picture", report)) {
        const int before = out.written;
        Picture mars;
        if (readPictureFile(sources.marsMap(), mars, nullptr, &error)) {
            out.put(marsColourMapFile(), encodeBmp(mars));
            out.put(marsHeightPictureFile(),
                    encodeBmpGrey(makeMarsHeightPicture(planetReliefHeight(planetsXml, "Mars", 12000.0))));
        } else {
            failed("no Mars colour map");
        }
        if (out.written > before)
            removeCubePictures(out.directory(), "Mars");
    }

    if (!missingSource(sources.gasGiantMap(), "stellarium-data", "gas giant colour map", report)) {
        const int before = out.written;
        Picture giant;
        if (readPictureFile(sources.gasGiantMap(), giant, nullptr, &error))
            out.put(gasGiantColourMapFile(), encodeBmp(giant));
        else
            failed("no gas giant colour map");
        if (out.written > before)
            removeCubePictures(out.directory(), "Saturn");
    }

    if (!missingSource(sources.starCatalogue, "xplanet", "star catalogue", report)) {
        const Bytes catalogue = readFileBytes(sources.starCatalogue);
        // Both an unreadable file and an empty one come back empty here and get the same report
        // line.
        if (catalogue.empty())
            note(report, "no star catalogue: " + sources.starCatalogue.string() + " is empty or unreadable");
        else
            out.put(starCatalogueFile(), catalogue);
    }

    // Missing sources only add report lines, so false means an output write failed during this
    // call.
    return out.failed == failedBefore;
}
