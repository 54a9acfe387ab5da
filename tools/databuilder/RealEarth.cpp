/*
 * Builds the real Earth's data files: it copies the colour map, turns the relief into a global
 * height picture and a few terrain cuts with GDAL's command-line programs, and hands every file to
 * OutputFiles. buildRealEarth first checks the sources. It then compares a stamp text with the
 * stamp file and runs makeGdalOutputs only when they differ. The stamp text covers the relief
 * file's state, the tool paths, the relief height and each GDAL output's size and time.
 * makeGdalOutputs works in a scratch folder: one raw relief grid feeds both the height picture
 * and, through a VRT, every cut.
 */
#include "tools/databuilder/RealEarth.h"

#include "tools/databuilder/CubeCache.h"
#include "tools/databuilder/ImageFiles.h"
#include "tools/databuilder/ReliefGrid.h"

#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// ETOPO5's grid: 5 arc-minutes, column 0 at 0 E, row 0 at 90 N, both poles included.
constexpr int kReliefColumns = 4320;
// 2161 rows cover 180 degrees at 1/12 degree with both poles included: 180 * 12 + 1.
constexpr int kReliefRows = 2161;
constexpr double kReliefSpacing = 1.0 / 12.0;

// Bump when the recipe changes, so old stamps no longer match.
constexpr const char* kStampHeader = "velmora real Earth, recipe 2";
constexpr const char* kStampFile = ".stamp-realearth";

QString number(double value)
{
    // Fixed notation with ten decimals never falls into exponent form, so gdalwarp always gets
    // plain decimal bounds.
    return QString::number(value, 'f', 10);
}

QString utmSystem(int zone)
{
    return QString("EPSG:%1").arg(26700 + zone);
} // NAD27 / UTM zone N

std::string xmlEscaped(const std::string& text)
{
    // Escapes the characters that could break the VRT's element text; apostrophes pass through
    // unchanged.
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Runs one GDAL program with an argument list (no shell in between).
bool runTool(const QString& program, const QStringList& arguments, std::string* error)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No .aux.xml side files: every output is exactly the file asked for.
    environment.insert("GDAL_PAM_ENABLED", "NO");
    process.setProcessEnvironment(environment);
    // Merged channels let a failure message carry the tool's stderr together with its stdout.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const QString command = program + " " + arguments.join(' ');
    // Waits up to a minute for the tool to start and ten minutes for it to finish; a tool that
    // hangs is killed and waited for before returning.
    if (!process.waitForStarted(60000)) {
        *error = "could not start " + command.toStdString();
        return false;
    }
    if (!process.waitForFinished(10 * 60 * 1000)) {
        process.kill();
        process.waitForFinished();
        *error = command.toStdString() + " did not finish";
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = command.toStdString() + " failed: " + process.readAll().trimmed().toStdString();
        return false;
    }
    return true;
}

// gdalwarp: the cut's grid, resampled from the relief. A cubic B-spline
// smooths between the relief's samples, so the 9 km grid of ETOPO5 does not
// show through the finer grid of the area; unlike interpolating cubics it
// never undershoots, which at the foot of a steep range would sink plains
// below sea level and flood them.
QStringList cutWarpArguments(const TerrainCut& cut, const QString& source, const QString& target)
{
    // gdalwarp takes the outer edges of the grid: half a spacing beyond the samples.
    const double h = cut.spacing / 2.0;
    QStringList arguments{"-q", "-overwrite",  "-of", "GTiff",
                          "-r", "cubicspline", "-ot", cut.format == TerrainCut::Format::Bt ? "Float32" : "Int16"};
    if (cut.utmZone != 0)
        // The relief's coordinates are taken on the same ellipsoid the engine
        // inverts UTM with (Clarke 1866), so no datum shift enters.
        arguments << "-s_srs"
                  << "EPSG:4267"
                  << "-t_srs" << utmSystem(cut.utmZone);
    // Example: the Alps at 1/60 degree give -te 4.9916666667 43.4916666667 16.0083333333
    // 48.5083333333 and -ts 661 301, so each pixel centre falls exactly on a cut sample.
    arguments << "-te" << number(cut.west - h) << number(cut.south - h) << number(cut.east + h) << number(cut.north + h)
              << "-ts" << QString::number(cut.columns()) << QString::number(cut.rows()) << source << target;
    return arguments;
}

QStringList cutWriteArguments(const TerrainCut& cut, const QString& source, const QString& target)
{
    if (cut.format == TerrainCut::Format::Bt)
        return {"-q", "-of", "BT", source, target};
    return {"-q", "-of", "USGSDEM", "-co", "PRODUCT=DEFAULT", source, target};
}

std::string fileState(const fs::path& path)
{
    // Size and modification time stand in for the content, so nothing is hashed. A changed relief,
    // or an output touched since the last build, changes the stamp. Any filesystem error reads as
    // "missing".
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec)
        return "missing";
    const auto time = fs::last_write_time(path, ec);
    if (ec)
        return "missing";
    return std::to_string(size) + " " + std::to_string(time.time_since_epoch().count());
}

// A BT file's header tells readers that its projection is in the .prj beside
// it, so the two travel together.
std::string projectionFileOf(const TerrainCut& cut)
{
    // Empty for every other format, so callers write no .prj for those cuts.
    return cut.format == TerrainCut::Format::Bt ? fs::path(cut.file).replace_extension(".prj").string() : std::string();
}

std::vector<std::string> gdalOutputs()
{
    // The order here is the order of the output lines in the stamp text.
    std::vector<std::string> files{earthHeightPictureFile()};
    for (const TerrainCut& cut : terrainCuts()) {
        files.push_back(cut.file);
        if (const std::string prj = projectionFileOf(cut); !prj.empty())
            files.push_back(prj);
    }
    return files;
}

// What the GDAL outputs were made from, and the state they were left in.
std::string stampText(const RealEarthSources& sources, double reliefHeight, const fs::path& root)
{
    char height[64];
    // %.17g prints the height so that it reads back as the same double; a change in height alone
    // forces a rebuild.
    std::snprintf(height, sizeof height, "%.17g", reliefHeight);
    std::string text = std::string(kStampHeader) + "\n";
    text += "relief " + sources.relief.string() + " " + fileState(sources.relief) + "\n";
    text += "gdal_translate " + sources.gdalTranslate.toStdString() + "\n";
    text += "gdalwarp " + sources.gdalWarp.toStdString() + "\n";
    text += std::string("height ") + height + "\n";
    // Output states are read from disk each time this is called, which is why buildRealEarth
    // builds this text both before and after the GDAL run.
    for (const std::string& file : gdalOutputs())
        text += file + " " + fileState(root / file) + "\n";
    return text;
}

// Runs GDAL in a scratch folder and hands the results to `out`.
bool makeGdalOutputs(OutputFiles& out, const RealEarthSources& sources, double reliefHeight, std::string* error)
{
    // The scratch folder and all the intermediate files in it are removed when this function
    // returns, on success or failure.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        *error = "no scratch folder for GDAL";
        return false;
    }
    const QString raw = scratch.filePath("relief.img");

    // The relief as raw 16-bit metres, north row first.
    if (!runTool(sources.gdalTranslate,
                 {"-q", "-of", "ENVI", "-ot", "Int16", QString::fromStdString(sources.relief.string()), raw}, error))
        return false;
    // The grid's shape comes from the ETOPO5 constants; readInt16Grid rejects the raw file unless
    // it holds exactly 4320 x 2161 x 2 bytes.
    ReliefGrid relief;
    relief.columns = kReliefColumns;
    relief.rows = kReliefRows;
    relief.west = 0.0;
    relief.north = 90.0;
    relief.spacing = kReliefSpacing;
    if (!readInt16Grid(raw.toStdString(), relief, error))
        return false;

    // The height picture samples the unshifted grid directly, because ReliefGrid wraps longitudes:
    // -180 maps to column 2160 without needing the VRT.
    if (!out.put(earthHeightPictureFile(),
                 encodeBmpGrey(makeGlobalHeightPicture(relief, kEarthHeightWidth, kEarthHeightHeight, reliefHeight))))
        return false;

    const QString vrt = scratch.filePath("relief.vrt");
    {
        QFile file(vrt);
        if (!file.open(QIODevice::WriteOnly)) {
            *error = "cannot write " + vrt.toStdString();
            return false;
        }
        // The VRT names the raw file relative to itself, so both must stay in the same scratch
        // folder.
        file.write(QByteArray::fromStdString(reliefVrt("relief.img")));
    }

    for (const TerrainCut& cut : terrainCuts()) {
        const QString grid = scratch.filePath(QString::fromStdString(cut.name) + ".tif");
        // The written file keeps its final name: USGS DEM headers carry it.
        const QString written = scratch.filePath(QString::fromStdString(fs::path(cut.file).filename().string()));
        // The warp writes a GeoTIFF on the cut's grid; the translate turns it into the final
        // format under the final file name.
        if (!runTool(sources.gdalWarp, cutWarpArguments(cut, vrt, grid), error) ||
            !runTool(sources.gdalTranslate, cutWriteArguments(cut, grid, written), error))
            return false;
        const Bytes bytes = readFileBytes(written.toStdString());
        // A missing or empty result counts as a failure even when both tools exited with code 0.
        if (bytes.empty()) {
            *error = "GDAL wrote no " + written.toStdString();
            return false;
        }
        if (!out.put(cut.file, bytes))
            return false;
        if (const std::string prj = projectionFileOf(cut); !prj.empty()) {
            // The projection is read from beside the written file and must be non-empty before it
            // is stored under the cut's .prj name.
            const fs::path writtenPrj = fs::path(written.toStdString()).replace_extension(".prj");
            const Bytes projection = readFileBytes(writtenPrj);
            if (projection.empty()) {
                *error = "GDAL wrote no " + writtenPrj.string();
                return false;
            }
            if (!out.put(prj, projection))
                return false;
        }
    }
    return true;
}

} // namespace

RealEarthSources RealEarthSources::installed()
{
    RealEarthSources s;
    s.colourMap = "/usr/share/xplanet/images/earth.jpg";
    s.relief = "/usr/share/ferret-vis/data/etopo5.cdf";
    // findExecutable searches PATH and returns an empty string when the program is absent, which
    // missing() then reports.
    s.gdalTranslate = QStandardPaths::findExecutable("gdal_translate");
    s.gdalWarp = QStandardPaths::findExecutable("gdalwarp");
    return s;
}

std::string RealEarthSources::missing() const
{
    std::string what;
    // Joins items with commas; for example, two absent tools give "gdal_translate (gdal-bin),
    // gdalwarp (gdal-bin)".
    auto add = [&](const std::string& item) { what += (what.empty() ? "" : ", ") + item; };
    // One error_code is reused for both checks; on an error, is_regular_file returns false, so an
    // unreadable path counts as missing.
    std::error_code ec;
    if (!fs::is_regular_file(colourMap, ec))
        add(colourMap.string() + " (xplanet-images)");
    if (!fs::is_regular_file(relief, ec))
        add(relief.string() + " (ferret-datasets)");
    if (gdalTranslate.isEmpty())
        add("gdal_translate (gdal-bin)");
    if (gdalWarp.isEmpty())
        add("gdalwarp (gdal-bin)");
    return what;
}

int TerrainCut::columns() const
{
    // Both edge samples are counted. Hawaii spans 240000 m at 1000 m, so it has 241 columns and,
    // by the same count, 271 rows. lround absorbs rounding in spacings such as 1/60.
    return static_cast<int>(std::lround((east - west) / spacing)) + 1;
}
int TerrainCut::rows() const
{
    return static_cast<int>(std::lround((north - south) / spacing)) + 1;
}

const std::vector<TerrainCut>& terrainCuts()
{
    using F = TerrainCut::Format;
    // Built once, on the first call; callers keep a reference to this same vector.
    static const std::vector<TerrainCut> cuts = {
        {"Alps", "Terrain/alps.dem", F::UsgsDem, 0, 5.0, 16.0, 43.5, 48.5, 1.0 / 60.0},
        {"Himalaya", "Terrain/himalaya.bt", F::Bt, 0, 78.0, 94.0, 26.0, 36.0, 1.0 / 60.0},
        // Maui and the Big Island, 1 km apart, in the zone of their central meridian.
        {"Hawaii", "Terrain/hawaii.dem", F::UsgsDem, 5, 100000.0, 340000.0, 2070000.0, 2340000.0, 1000.0},
    };
    return cuts;
}

const char* earthColourMapFile()
{
    return "Textures/earth.jpg";
}
const char* earthHeightPictureFile()
{
    return "Terrain/earth_height.bmp";
}
const char* earthBodyName()
{
    return "Earth";
}

double earthReliefHeight(const std::filesystem::path& planetsXml, double fallback)
{
    QFile file(QString::fromStdString(planetsXml.string()));
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return fallback;
    const QDomNodeList planets = document.elementsByTagName("PLANET");
    for (int i = 0; i < planets.count(); ++i) {
        const QDomElement planet = planets.at(i).toElement();
        // Only the first PLANET named Earth counts, because the loop returns from inside; a later
        // duplicate is never read.
        if (planet.attribute("NAME") != QLatin1String(earthBodyName()))
            continue;
        bool ok = false;
        // When HEIGHT is absent, the RADIUS parse overwrites ok; for example, RADIUS 6378000 gives
        // 6378. A HEIGHT that is present but not a number leaves ok false and gives the fallback.
        double height = planet.attribute("HEIGHT").toDouble(&ok);
        if (!planet.hasAttribute("HEIGHT"))
            height = planet.attribute("RADIUS").toDouble(&ok) * 0.001;
        return ok && height > 0.0 && std::isfinite(height) ? height : fallback;
    }
    return fallback;
}

std::string reliefVrt(const std::string& rawGrid)
{
    const std::string source = xmlEscaped(rawGrid);
    // half is 2160, the column at 180 E. The first source moves source columns 2160…4319 to output
    // 0…2159, and the second moves 0…2159 to 2160…4319. The GeoTransform origin, -180 - 1/24 and
    // 90 + 1/24, is the outer pixel edge, half a spacing beyond the sample centres.
    const int half = kReliefColumns / 2;
    char text[4096];
    // Both halves swap places: the eastern half (0 ... 180 E) moves right of
    // the western one (180 W ... 0). Sample centres of column 0 lie on 180 W.
    std::snprintf(text, sizeof text,
                  "<VRTDataset rasterXSize=\"%d\" rasterYSize=\"%d\">\n"
                  "  <SRS>EPSG:4326</SRS>\n"
                  "  <GeoTransform>%.17g, %.17g, 0, %.17g, 0, %.17g</GeoTransform>\n"
                  "  <VRTRasterBand dataType=\"Int16\" band=\"1\">\n"
                  "    <SimpleSource>\n"
                  "      <SourceFilename relativeToVRT=\"1\">%s</SourceFilename>\n"
                  "      <SourceBand>1</SourceBand>\n"
                  "      <SrcRect xOff=\"%d\" yOff=\"0\" xSize=\"%d\" ySize=\"%d\"/>\n"
                  "      <DstRect xOff=\"0\" yOff=\"0\" xSize=\"%d\" ySize=\"%d\"/>\n"
                  "    </SimpleSource>\n"
                  "    <SimpleSource>\n"
                  "      <SourceFilename relativeToVRT=\"1\">%s</SourceFilename>\n"
                  "      <SourceBand>1</SourceBand>\n"
                  "      <SrcRect xOff=\"0\" yOff=\"0\" xSize=\"%d\" ySize=\"%d\"/>\n"
                  "      <DstRect xOff=\"%d\" yOff=\"0\" xSize=\"%d\" ySize=\"%d\"/>\n"
                  "    </SimpleSource>\n"
                  "  </VRTRasterBand>\n"
                  "</VRTDataset>\n",
                  kReliefColumns, kReliefRows, -180.0 - kReliefSpacing / 2.0, kReliefSpacing,
                  90.0 + kReliefSpacing / 2.0, -kReliefSpacing, source.c_str(), half, kReliefColumns - half,
                  kReliefRows, kReliefColumns - half, kReliefRows, source.c_str(), half, kReliefRows,
                  kReliefColumns - half, half, kReliefRows);
    return text;
}

RealEarthOutcome buildRealEarth(OutputFiles& out, const RealEarthSources& sources, std::string* report)
{
    // The availability check comes first, so missing packages leave every file untouched.
    const std::string missing = sources.missing();
    if (!missing.empty()) {
        *report = "no real Earth, the Earth stays procedural: missing " + missing;
        return RealEarthOutcome::Unavailable;
    }
    const fs::path& root = out.directory();
    // Comparing with this count afterwards shows whether any Earth file actually changed on disk
    // during this call.
    const int writtenBefore = out.written;

    // The colour map is offered on every run, whatever the stamp says; OutputFiles skips it when
    // its bytes are unchanged.
    bool ok = out.put(earthColourMapFile(), readFileBytes(sources.colourMap));

    const double reliefHeight = earthReliefHeight(root / "xml/planets.xml", 8000.0);
    const Bytes stamp = readFileBytes(root / kStampFile);
    const std::string before = stampText(sources, reliefHeight, root);
    // The stamp matches only if every line matches, including each output's current size and time,
    // so a deleted or edited output triggers a rebuild.
    const bool upToDate = std::string(stamp.begin(), stamp.end()) == before;
    std::string error;
    if (ok && !upToDate)
        ok = makeGdalOutputs(out, sources, reliefHeight, &error);

    // Cube pictures computed from the old files would hide the new ones.
    const int removed = out.written > writtenBefore ? removeCubePictures(root, earthBodyName()) : 0;

    // The stamp is written only after a fully successful run. It is computed after the outputs
    // exist, so it records their new sizes and times. A failed run leaves the old stamp in place,
    // and that stamp no longer matches.
    if (ok && !upToDate) {
        const std::string after = stampText(sources, reliefHeight, root);
        ok = out.put(kStampFile, Bytes(after.begin(), after.end()));
    }

    if (!ok) {
        *report = "real Earth failed: " + (error.empty() ? std::string("a file could not be written") : error);
        return RealEarthOutcome::Failed;
    }
    char heightText[64];
    std::snprintf(heightText, sizeof heightText, "%g", reliefHeight);
    *report =
        std::string(upToDate ? "real Earth up to date" : "real Earth built") + " (relief height " + heightText + " m)";
    if (removed > 0)
        *report += "; " + std::to_string(removed) + " stale Earth cube pictures removed";
    return upToDate ? RealEarthOutcome::UpToDate : RealEarthOutcome::Built;
}
