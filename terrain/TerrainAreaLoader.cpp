#include "terrain/TerrainAreaLoader.h"

#include "scene/C3DBase.h"
#include "support/CImage.h"
#include "support/DataPaths.h"
#include "support/XmlFile.h"
#include "terrain/BtReader.h"
#include "terrain/DemReader.h"
#include "support/MathConstants.h"
#include "support/DebugLog.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegToRad = math::pi / 180.0;
constexpr std::int32_t kPatchSizeLog2 = 3; // patches are 8 x 8 cells at the finest level

bool endsWith(const std::string& text, const char* suffix)
{
    const std::size_t n = std::char_traits<char>::length(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// A grey-scale picture stretched over explicit bounds: grey 0 is MIN_H, grey 256
// would be MAX_H.
std::unique_ptr<TerrainArea> readHeightPicture(const std::string& path, const QDomElement& element)
{
    const double left = XmlFile::number(element, "LEFT", 0.0);
    const double right = XmlFile::number(element, "RIGHT", 0.0);
    const double bottom = XmlFile::number(element, "BOTTOM", 0.0);
    const double top = XmlFile::number(element, "TOP", 0.0);
    const double minHeight = XmlFile::number(element, "MIN_H", 0.0);
    const double maxHeight = XmlFile::number(element, "MAX_H", 0.0);

    auto area = std::make_unique<TerrainArea>();
    area->left = left;
    area->top = top;
    area->right = right;
    area->bottom = bottom;
    area->isUTM = false;
    area->floatSamples = true;

    CImage image;
    // The image reader has warned when this fails; the area then stays empty.
    if (!image.load(path, false) || !image.pixels || image.bitsPerPixel < 8) {
        image.release();
        area->cornersFromExtents();
        return area;
    }
    area->columns = image.width;
    area->rows = image.height;
    if (area->allocate()) {
        const std::size_t stride = image.bitsPerPixel / 8;
        // Pixel rows are stored bottom row first, so row r runs south to north.
        for (std::int32_t c = 0; c < area->columns; ++c) {
            for (std::int32_t r = 0; r < area->rows; ++r) {
                const std::size_t pixel =
                    static_cast<std::size_t>(r) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(c);
                const double grey = image.pixels[pixel * stride];
                area->setFromFloat(c, r, grey / 256.0 * (maxHeight - minHeight) + minHeight);
            }
        }
    }
    area->cornersFromExtents();
    image.release();
    return area;
}

bool usable(const TerrainArea& area)
{
    return area.hasSamples() && std::isfinite(area.west()) && std::isfinite(area.east()) &&
        std::isfinite(area.south()) && std::isfinite(area.north()) && area.east() > area.west() &&
        area.north() > area.south();
}

} // namespace

std::int32_t areaSampleLevel(const TerrainArea& area, std::int32_t faceResolution)
{
    std::int32_t faceLog = 0;
    for (std::uint32_t f = faceResolution > 0 ? static_cast<std::uint32_t>(faceResolution) : 1u; f > 1; f >>= 1)
        ++faceLog;
    const double perQuarter = 90.0 / (area.east() - area.west()) * area.columns;
    if (!(perQuarter > 0.0) || !std::isfinite(perQuarter))
        return faceLog;
    // Whole samples per 90 degrees; coarser data than one per quarter turn keeps
    // its fraction so the level still grows with coarseness.
    const double samples = perQuarter >= 1.0 ? std::trunc(perQuarter) : perQuarter;
    const int sampleLog = std::clamp(std::ilogb(samples), -4096, 4096);
    return faceLog - sampleLog;
}

void lowerCoast(TerrainArea& area, std::int32_t sampleLevel)
{
    // In floating point: data finer than the grid has a negative level.
    const double amount = std::min(std::ldexp(0.5, sampleLevel), 50.0);
    for (std::int32_t c = 0; c < area.columns; ++c) {
        for (std::int32_t r = 0; r < area.rows; ++r) {
            const double h = area.sample(c, r);
            if (h > -50.0 && h <= 0.0)
                area.setFromFloat(c, r, h - amount);
        }
    }
}

std::int32_t areaPatchLevel(std::int32_t sampleLevel)
{
    return sampleLevel > 6 ? sampleLevel + kPatchSizeLog2 : 0;
}

Vector3d areaMarkerPosition(const TerrainArea& area, double distance)
{
    const double latitude = (area.north() + area.south()) / 2.0;
    const double longitude = (area.east() + area.west()) / 2.0;
    const double colatitude = (90.0 - latitude) * kDegToRad;
    const double lambda = longitude * kDegToRad;
    return {distance * std::sin(colatitude) * std::sin(lambda), distance * std::cos(colatitude),
            distance * std::sin(colatitude) * std::cos(lambda)};
}

LoadedTerrainArea readTerrainArea(C3DBase* planet, const TerrainAreaPlanet& info, const QDomElement& element)
{
    LoadedTerrainArea result;
    if (!element.hasAttribute("FILENAME")) {
        qWarning("Skipping DEM element without FILENAME");
        return result;
    }
    const std::string fileName = element.attribute("FILENAME").toStdString();
    qCDebug(velmoraTrace, "Now loading file %s", fileName.c_str());

    auto area = std::make_unique<TerrainArea>();
    if (endsWith(fileName, "dem")) {
        if (!readDEM(*area, findDataFile(fileName)))
            qWarning("Could not open DEM file %s", fileName.c_str());
    } else if (endsWith(fileName, ".bt")) {
        if (!readBT(*area, findDataFile(fileName)))
            qWarning("Could not open BT file %s", fileName.c_str());
    } else {
        area = readHeightPicture(fileName, element);
    }

    if (area->isUTM && !area->cornersToDegrees())
        qWarning("UTM zone %d of %s is outside 1 ... 60", int(area->utmZone), fileName.c_str());

    // The height query interpolates across the bounds and indexes the grid: an
    // area without samples or with empty bounds would divide by zero there.
    if (!usable(*area)) {
        qWarning("Skipping elevation file %s: no samples or empty bounds", fileName.c_str());
        return result;
    }

    const std::int32_t sampleLevel = areaSampleLevel(*area, info.faceResolution);
    lowerCoast(*area, sampleLevel);
    area->level = areaPatchLevel(sampleLevel);
    area->computeMinMax();

    if (element.hasAttribute("TEXTURE")) {
        ImagePtr picture(new CImage{});
        // Kept in memory for the colour query, never uploaded. A picture that did
        // not load (the image reader warned) is not kept: the colour query would
        // index its empty pixels.
        if (picture->load(element.attribute("TEXTURE").toStdString(), false) && picture->pixels && picture->width > 0 &&
            picture->height > 0)
            area->picture = std::move(picture);
    }

    area->name = element.attribute("NAME").toStdString();

    auto marker = std::make_unique<C3DBase>();
    marker->setPosition(areaMarkerPosition(*area, info.radius + info.reliefHeight));
    marker->setParent(planet);
    marker->setName(area->name);

    qCDebug(velmoraTrace, "Area %s: NS[%3.2f, %3.2f] x WE[%3.2f, %3.2f], min_h: %f, max_h: %f", area->name.c_str(),
            area->south(), area->north(), area->west(), area->east(), double(area->minHeight), double(area->maxHeight));

    result.area = std::move(area);
    result.marker = std::move(marker);
    return result;
}
