#include "terrain/TerrainArea.h"

#include "support/CImage.h"
#include "terrain/utmTools.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A quarter of a billion samples: far above any real elevation tile, small enough
// that a damaged header cannot ask for more memory than a desktop has.
std::size_t currentSampleLimit = std::size_t(1) << 28;

// Clarke 1866, the ellipsoid of the NAD27 quadrangles the UTM files come from.
constexpr double kClarkeMajor = 6378206.4;
constexpr double kClarkeMinor = 6356583.8;
constexpr double kUtmScale = 0.9996;

// Truncation toward zero, wrapped to 16 bits the way an integer grid keeps it.
// Defined for every input: NaN (and infinities) have no integer value and
// become the no-data value.
std::int16_t wrapToInt16(double value) {
    if (!std::isfinite(value))
        return static_cast<std::int16_t>(TerrainArea::noData);
    const double wrapped = std::fmod(std::trunc(value), 65536.0);   // exact, |wrapped| < 65536
    return static_cast<std::int16_t>(static_cast<std::int32_t>(wrapped));
}


}  // namespace

float toFloatHeight(double value) {
    constexpr double highest = std::numeric_limits<float>::max();
    if (value > highest)
        return std::numeric_limits<float>::max();
    if (value < -highest)
        return -std::numeric_limits<float>::max();
    return static_cast<float>(value);   // NaN stays NaN
}

void TerrainPictureDeleter::operator()(CImage* image) const {
    if (!image)
        return;
    image->release();
    delete image;
}

std::size_t TerrainArea::sampleLimit() {
    return currentSampleLimit;
}

void TerrainArea::setSampleLimit(std::size_t limit) {
    currentSampleLimit = limit;
}

bool TerrainArea::allocate() {
    samples16.clear();
    samples32.clear();
    samples16.shrink_to_fit();
    samples32.shrink_to_fit();
    const bool sized = columns > 0 && rows > 0 &&
                       static_cast<std::size_t>(columns) <= sampleLimit() / static_cast<std::size_t>(rows);
    if (!sized) {
        qWarning("Elevation grid of %d x %d samples is empty or too large", columns, rows);
        return false;
    }
    const std::size_t count = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    if (floatSamples)
        samples32.assign(count, static_cast<float>(noData));
    else
        samples16.assign(count, static_cast<std::int16_t>(noData));
    return true;
}

bool TerrainArea::hasSamples() const {
    return columns > 0 && rows > 0 &&
           (floatSamples ? samples32.size() : samples16.size()) ==
               static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
}

bool TerrainArea::inGrid(int column, int row) const {
    return column >= 0 && row >= 0 && column < columns && row < rows && hasSamples();
}

std::size_t TerrainArea::indexOf(int column, int row) const {
    return static_cast<std::size_t>(column) * static_cast<std::size_t>(rows) + static_cast<std::size_t>(row);
}

void TerrainArea::setFromInteger(int column, int row, std::int32_t value) {
    if (!inGrid(column, row))
        return;
    const auto kept = static_cast<std::int16_t>(value);   // integer grids hold 16 bits
    if (floatSamples)
        samples32[indexOf(column, row)] = static_cast<float>(kept);
    else
        samples16[indexOf(column, row)] = kept;
}

void TerrainArea::setFromFloat(int column, int row, double value) {
    if (!inGrid(column, row))
        return;
    if (floatSamples)
        samples32[indexOf(column, row)] = toFloatHeight(value);
    else
        samples16[indexOf(column, row)] = wrapToInt16(value);
}

double TerrainArea::sample(int column, int row) const {
    if (!inGrid(column, row))
        return noData;
    return floatSamples ? static_cast<double>(samples32[indexOf(column, row)])
                        : static_cast<double>(samples16[indexOf(column, row)]);
}

void TerrainArea::computeMinMax() {
    float lowest = 100000.0f;
    float highest = -100000.0f;
    auto visit = [&](float h) {
        if (h < lowest)
            lowest = h;
        if (h > highest)
            highest = h;
    };
    if (floatSamples) {
        for (float h : samples32)
            visit(h);
    } else {
        for (std::int16_t h : samples16)
            visit(static_cast<float>(h));
    }
    minHeight = lowest;
    maxHeight = highest;
}

void TerrainArea::cornersFromExtents() {
    if (isUTM) {
        utmCorners[0] = {truncToInt32(left), truncToInt32(bottom)};
        utmCorners[1] = {truncToInt32(left), truncToInt32(top)};
        utmCorners[2] = {truncToInt32(right), truncToInt32(top)};
        utmCorners[3] = {truncToInt32(right), truncToInt32(bottom)};
    } else {
        corners[0] = {left, bottom};
        corners[1] = {left, top};
        corners[2] = {right, top};
        corners[3] = {right, bottom};
    }
}

bool TerrainArea::cornersToDegrees() {
    if (!isUTM)
        return true;
    if (utmTools::utminvint(kClarkeMajor, kClarkeMinor, kUtmScale, utmZone) != 0)
        return false;
    bool converted = true;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        double longitude = 0.0;
        double latitude = 0.0;
        if (utmTools::utminv_degrees(utmCorners[i].first, utmCorners[i].second, &longitude, &latitude) == 0)
            corners[i] = {longitude, latitude};
        else
            converted = false;
    }
    return converted;
}

void TerrainArea::extentsFromCorners() {
    if (isUTM) {
        left = std::min(utmCorners[0].first, utmCorners[1].first);
        right = std::max(utmCorners[2].first, utmCorners[3].first);
        bottom = std::min(utmCorners[0].second, utmCorners[3].second);
        top = std::max(utmCorners[1].second, utmCorners[2].second);
    } else {
        left = std::min(corners[0].first, corners[1].first);
        right = std::max(corners[2].first, corners[3].first);
        bottom = std::min(corners[0].second, corners[3].second);
        top = std::max(corners[1].second, corners[2].second);
    }
}

std::int32_t truncToInt32(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}
