#include "terrain/DemReader.h"

#include "terrain/TerrainArea.h"

#include <QtGlobal>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>

namespace {

// Byte offsets in the type A record.
constexpr std::size_t kNameOffset = 0;
constexpr std::size_t kReferenceSystemOffset = 156;
constexpr std::size_t kUnitsOffset = 528;
constexpr std::size_t kCornersOffset = 546;
constexpr std::size_t kResolutionOffset = 816;
constexpr std::size_t kDatumOffset = 890;
// Where the first profile may start: right after the old short header, or after
// the newer header padded to a 1024-byte block (893 is seen in some producers'
// files).
constexpr std::size_t kOldDataStart = 864;
constexpr std::size_t kNewDataStarts[] = {1024, 893};

constexpr std::size_t kResolutionFieldWidth = 12;
constexpr std::size_t kRealFieldWidth = 48;
constexpr std::size_t kNameLength = 39;

constexpr double kFeet = 0.3048;
constexpr int kDatumNad83 = 4;

// The file seen as a stream of blank-separated numbers that can be positioned at
// any byte, which is how the fixed-format header is meant to be read.
class DemText {
public:
    explicit DemText(std::string_view text) : data(text) {}

    void seek(std::size_t offset) { pos = offset < data.size() ? offset : data.size(); }

    // Like scanf's %d: blanks, an optional sign, at least one digit. Out-of-range
    // values saturate. False (nothing consumed) at the end or before a non-number.
    bool readInt(long& value) {
        skipBlanks();
        std::size_t p = pos;
        bool negative = false;
        if (p < data.size() && (data[p] == '+' || data[p] == '-')) {
            negative = data[p] == '-';
            ++p;
        }
        const std::size_t digitsStart = p;
        long long magnitude = 0;
        constexpr long long cap = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
        while (p < data.size() && std::isdigit(static_cast<unsigned char>(data[p]))) {
            if (magnitude < cap)
                magnitude = magnitude * 10 + (data[p] - '0');
            ++p;
        }
        if (p == digitsStart)
            return false;
        pos = p;
        if (magnitude > cap)
            magnitude = cap;
        long long signedValue = negative ? -magnitude : magnitude;
        if (signedValue > std::numeric_limits<int>::max())
            signedValue = std::numeric_limits<int>::max();
        value = static_cast<long>(signedValue);
        return true;
    }

    // A real in a fixed-width field: blanks, then up to the next blank or the
    // field width, Fortran's "D" exponent read as "E". Text that is no number
    // reads as 0. False only at the end of the data.
    bool readReal(double& value, std::size_t width) {
        skipBlanks();
        if (pos >= data.size())
            return false;
        std::string token;
        while (pos < data.size() && token.size() < width &&
               !std::isspace(static_cast<unsigned char>(data[pos]))) {
            char ch = data[pos++];
            if (ch == 'D' || ch == 'd')
                ch = 'E';
            token.push_back(ch);
        }
        value = std::strtod(token.c_str(), nullptr);
        return true;
    }

    // At most `length` characters, stopping at the end of the line.
    std::string readLine(std::size_t length) {
        std::string text;
        while (pos < data.size() && text.size() < length && data[pos] != '\n')
            text.push_back(data[pos++]);
        return text;
    }

private:
    void skipBlanks() {
        while (pos < data.size() && std::isspace(static_cast<unsigned char>(data[pos])))
            ++pos;
    }

    std::string_view data;
    std::size_t pos = 0;
};

bool firstProfileAt(DemText& text, std::size_t offset) {
    text.seek(offset);
    long row = 0;
    long column = 0;
    return text.readInt(row) && text.readInt(column) && row == 1 && column == 1;
}

// Number of samples spanning `extent` at `spacing`, plus one for the first.
// False for a spacing or extent a sound header cannot have.
bool sampleCount(double extent, double spacing, double slack, std::int32_t& count) {
    if (!(spacing > 0.0))
        return false;
    const double steps = std::trunc(extent / spacing + slack);
    if (!std::isfinite(steps) || steps < 0.0 || steps >= 2147483647.0)
        return false;
    count = static_cast<std::int32_t>(steps) + 1;
    return true;
}

double truncated(double value) {
    return std::isfinite(value) ? std::trunc(value) : 0.0;
}

}  // namespace

bool readDEMData(TerrainArea& area, std::string_view bytes) {
    DemText text(bytes);

    std::size_t dataStart = 0;
    bool newerHeader = false;
    if (firstProfileAt(text, kOldDataStart)) {
        dataStart = kOldDataStart;
    } else {
        for (std::size_t candidate : kNewDataStarts) {
            if (firstProfileAt(text, candidate)) {
                dataStart = candidate;
                newerHeader = true;
                break;
            }
        }
        if (!newerHeader)
            return false;
    }

    text.seek(kNameOffset);
    area.name = text.readLine(kNameLength);

    long referenceSystem = 0;
    long zone = 0;
    text.seek(kReferenceSystemOffset);
    text.readInt(referenceSystem);
    text.readInt(zone);
    area.isUTM = referenceSystem == 1;
    area.utmZone = referenceSystem == 0 ? std::int16_t(-1) : static_cast<std::int16_t>(zone);

    long planimetricUnit = 0;
    long elevationUnit = 0;
    text.seek(kUnitsOffset);
    text.readInt(planimetricUnit);
    text.readInt(elevationUnit);
    const bool feet = elevationUnit == 1;
    const double unitFactor = feet ? kFeet : 1.0;

    double xResolution = 0.0;
    double yResolution = 0.0;
    double zResolution = 0.0;
    text.seek(kResolutionOffset);
    text.readReal(xResolution, kResolutionFieldWidth);
    text.readReal(yResolution, kResolutionFieldWidth);
    text.readReal(zResolution, kResolutionFieldWidth);
    area.yResolution = yResolution;
    area.zResolution = zResolution;
    area.floatSamples = feet || zResolution < 1.0;

    double corner[8] = {};
    text.seek(kCornersOffset);
    for (double& value : corner)
        text.readReal(value, kRealFieldWidth);
    // Profiles are placed by their starting northing (or latitude) above this base.
    const double baseY = std::min(corner[1], corner[7]);

    if (area.isUTM) {
        for (std::size_t i = 0; i < 4; ++i)
            area.utmCorners[i] = {truncToInt32(corner[2 * i]), truncToInt32(corner[2 * i + 1])};
        area.cornersToDegrees();
    } else {
        for (std::size_t i = 0; i < 4; ++i)
            area.corners[i] = {corner[2 * i] / 3600.0, corner[2 * i + 1] / 3600.0};
    }

    double fileMinimum = 0.0;
    double fileMaximum = 0.0;
    text.readReal(fileMinimum, kRealFieldWidth);
    text.readReal(fileMaximum, kRealFieldWidth);
    fileMinimum = truncated(fileMinimum);
    fileMaximum = truncated(fileMaximum);

    if (newerHeader) {
        long datum = 0;
        text.seek(kDatumOffset);
        text.readInt(datum);
        // NAD83 quadrangles are moved onto the NAD27 frame of the other files.
        // The shift is in metres, so it only means something for UTM corners.
        if (datum == kDatumNad83 && area.isUTM) {
            for (auto& c : area.utmCorners)
                c = {truncToInt32(double(c.first) - 300.0), truncToInt32(double(c.second) + 225.0)};
            area.cornersToDegrees();
        }
    }

    area.extentsFromCorners();
    bool sized = false;
    if (area.isUTM) {
        sized = sampleCount(area.right - area.left, xResolution, 0.999, area.columns) &&
                sampleCount(area.top - area.bottom, yResolution, 0.999, area.rows);
    } else {
        // Geographic files are sized from their own spacing (arc-seconds): 1-degree
        // tiles at 3" give 1201 x 1201, but producers also write other spacings.
        sized = sampleCount((area.right - area.left) * 3600.0, xResolution, 1e-6, area.columns) &&
                sampleCount((area.top - area.bottom) * 3600.0, yResolution, 1e-6, area.rows);
    }
    if (!sized) {
        qWarning("DEM header gives no usable grid (resolution %g x %g)", xResolution, yResolution);
        area.columns = 0;
        area.rows = 0;
        return false;
    }

    text.seek(dataStart);
    if (!area.allocate())
        return false;

    const double scale = zResolution * unitFactor;
    for (std::int32_t column = 0; column < area.columns; ++column) {
        long header[4] = {};
        bool ok = true;
        for (long& value : header)
            ok = ok && text.readInt(value);
        double profile[5] = {};
        for (double& value : profile)
            ok = ok && text.readReal(value, kRealFieldWidth);
        if (!ok)
            break;
        const long count = header[2];
        const double firstRow = std::trunc((profile[1] - baseY) / yResolution);
        bool more = true;
        for (long k = 0; k < count; ++k) {
            long elevation = 0;
            if (!text.readInt(elevation)) {
                more = false;
                break;
            }
            const double row = firstRow + static_cast<double>(k);
            if (row >= 0.0 && row < static_cast<double>(area.rows))
                area.setFromFloat(column, static_cast<int>(row), static_cast<double>(elevation) * scale);
        }
        if (!more)
            break;
    }

    // One metre of slack around the file's own range; cells no profile reached
    // (still no-data) come up to the bottom of it.
    area.minHeight = toFloatHeight(fileMinimum * unitFactor - 1.0);
    area.maxHeight = toFloatHeight(fileMaximum * unitFactor + 1.0);
    for (std::int32_t column = 0; column < area.columns; ++column) {
        for (std::int32_t row = 0; row < area.rows; ++row) {
            const double h = area.sample(column, row);
            if (h < area.minHeight)
                area.setFromFloat(column, row, area.minHeight);
            else if (h > area.maxHeight)
                area.setFromFloat(column, row, area.maxHeight);
        }
    }
    return true;
}

bool readDEM(TerrainArea& area, const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return readDEMData(area, bytes);
}
