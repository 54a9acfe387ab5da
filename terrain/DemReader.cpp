#include "terrain/DemReader.h"

#include "terrain/TerrainArea.h"

#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The file seen as a stream of blank-separated numbers that can be positioned at
// any byte, which is how the fixed-format header is meant to be read.
class DemText {
public:
    explicit DemText(std::string_view text)
        : data(text)
    {
    }

    void seek(std::size_t offset) { pos = offset < data.size() ? offset : data.size(); }

    // Like scanf's %d: blanks, an optional sign, at least one digit. Out-of-range
    // values saturate. False (nothing consumed) at the end or before a non-number.
    bool readInt(long& value)
    {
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
    bool readReal(double& value, std::size_t width)
    {
        skipBlanks();
        if (pos >= data.size())
            return false;
        std::string token;
        while (pos < data.size() && token.size() < width && !std::isspace(static_cast<unsigned char>(data[pos]))) {
            char ch = data[pos++];
            if (ch == 'D' || ch == 'd')
                ch = 'E';
            token.push_back(ch);
        }
        value = std::strtod(token.c_str(), nullptr);
        return true;
    }

    // At most `length` characters, stopping at the end of the line.
    std::string readLine(std::size_t length)
    {
        std::string text;
        while (pos < data.size() && text.size() < length && data[pos] != '\n')
            text.push_back(data[pos++]);
        return text;
    }

private:
    void skipBlanks()
    {
        while (pos < data.size() && std::isspace(static_cast<unsigned char>(data[pos])))
            ++pos;
    }

    std::string_view data;
    std::size_t pos = 0;
};


// The profiles' numbers, read fast and strictly. Fields are fixed-width in the
// format, and a full-width field runs into the one before it when that one is
// full too ("-2.000000000000000D+02-32768": a profile's maximum, then a void):
// a number ends where its syntax ends, not only at a blank.
class ProfileScanner {
public:
    explicit ProfileScanner(std::string_view text, std::size_t start)
        : p(text.data() + std::min(start, text.size()))
        , end(text.data() + text.size())
    {
    }

    bool atEnd()
    {
        skipBlanks();
        return p == end;
    }
    std::size_t offset(std::string_view text) const { return static_cast<std::size_t>(p - text.data()); }

    // An integer that ends at a blank, a sign (the next field) or the end.
    bool integer(long& value)
    {
        if (sixWide(value))
            return true;
        skipBlanks();
        const char* q = p;
        bool negative = false;
        if (q < end && (*q == '-' || *q == '+')) {
            negative = *q == '-';
            ++q;
        }
        const char* digits = q;
        long magnitude = 0;
        while (q < end && static_cast<unsigned>(*q - '0') < 10u && q - digits < 10) {
            magnitude = magnitude * 10 + (*q - '0');
            ++q;
        }
        if (q == digits || (q < end && !endsField(*q)))
            return false;
        p = q;
        value = negative ? -magnitude : magnitude;
        return true;
    }

    // A real: sign, digits with an optional point, an optional exponent with
    // the letter D or E. At most 48 characters.
    bool real(double& value)
    {
        skipBlanks();
        char buffer[48];
        std::size_t n = 0;
        const char* q = p;
        auto take = [&](char ch) {
            if (n == sizeof buffer)
                return false;
            buffer[n++] = ch;
            ++q;
            return true;
        };
        if (q < end && *q == '-') {
            if (!take('-'))
                return false;
        } else if (q < end && *q == '+') {
            ++q;
        }
        bool anyDigit = false;
        while (q < end && static_cast<unsigned>(*q - '0') < 10u) {
            anyDigit = true;
            if (!take(*q))
                return false;
        }
        if (q < end && *q == '.') {
            if (!take('.'))
                return false;
            while (q < end && static_cast<unsigned>(*q - '0') < 10u) {
                anyDigit = true;
                if (!take(*q))
                    return false;
            }
        }
        if (!anyDigit)
            return false;
        if (q < end && (*q == 'D' || *q == 'd' || *q == 'E' || *q == 'e')) {
            const char* mark = q;
            const std::size_t kept = n;
            if (!take('e'))
                return false;
            if (q < end && (*q == '-' || *q == '+')) {
                if (!take(*q))
                    return false;
            }
            bool expDigit = false;
            while (q < end && static_cast<unsigned>(*q - '0') < 10u) {
                expDigit = true;
                if (!take(*q))
                    return false;
            }
            if (!expDigit) { // a letter that starts no exponent is not ours
                q = mark;
                n = kept;
            }
        }
        if (q < end && !endsField(*q))
            return false;
        const auto result = std::from_chars(buffer, buffer + n, value);
        if (result.ec != std::errc() || !std::isfinite(value))
            return false;
        p = q;
        return true;
    }

private:
    // The elevations are six-character fields, right-aligned, one after the
    // other: "   812  1034 -1205". Such a field (blanks, an optional minus,
    // at least one digit, then the end of the field) is read without a branch
    // per character; anything else (other widths, line ends, the padding at
    // the end of a 1024-byte block) goes the general way, which gives the same
    // number wherever both apply.
    bool sixWide(long& value)
    {
        if (end - p < 8 || !endsField(p[6]))
            return false;
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if constexpr (std::endian::native != std::endian::little)
            word = byteSwapped(word);
        constexpr std::uint64_t kField = 0x0000FFFFFFFFFFFFull;
        constexpr std::uint64_t kHigh = 0x8080808080808080ull;
        constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
        if (word & kHigh & kField)
            return false; // not plain text
        // Per byte, the top bit set where the byte is a digit, a blank, a minus.
        const std::uint64_t digitValues = word ^ 0x3030303030303030ull;
        const std::uint64_t digitBytes = ~((digitValues + 0x7676767676767676ull) | digitValues) & kHigh;
        auto equalBytes = [&](std::uint64_t pattern) {
            const std::uint64_t y = word ^ pattern;
            return ~(((y & kLow7) + kLow7) | y) & kHigh;
        };
        const unsigned digits = byteFlags(digitBytes) & 0x3Fu;
        const unsigned spaces = byteFlags(equalBytes(0x2020202020202020ull)) & 0x3Fu;
        const unsigned minus = byteFlags(equalBytes(0x2D2D2D2D2D2D2D2Dull)) & 0x3Fu;
        // Digits a run up to the field's end, the minus right before them,
        // blanks before that: nothing else.
        const unsigned lowestDigit = digits & (0u - digits);
        const bool shaped = digits != 0 && (digits | (lowestDigit - 1u)) == 0x3Fu &&
            (minus == 0 || minus == lowestDigit >> 1) && (spaces | minus | digits) == 0x3Fu;
        if (!shaped)
            return false;
        // The digits' values, blanks and minus as leading zeros, the first
        // character in the lowest byte: two leading zeros more make eight,
        // then pairs, quadruples and the whole are combined.
        std::uint64_t v = (digitValues & (digitBytes >> 7) * 0xFF) << 16;
        v = (v * 2561) >> 8;
        v = ((v & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
        v = ((v & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32;
        const long magnitude = static_cast<long>(v & 0xFFFFFFFFu);
        value = minus ? -magnitude : magnitude;
        p += 6;
        return true;
    }

    // The top bits of the eight bytes as bits 0 ... 7.
    static unsigned byteFlags(std::uint64_t topBits)
    {
        return static_cast<unsigned>(((topBits >> 7) * 0x0102040810204080ull) >> 56);
    }
    static std::uint64_t byteSwapped(std::uint64_t w)
    {
        std::uint64_t r = 0;
        for (int i = 0; i < 8; ++i)
            r = (r << 8) | ((w >> (8 * i)) & 0xFF);
        return r;
    }

    static bool isBlank(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t'; }
    static bool endsField(char c) { return isBlank(c) || c == '-' || c == '+'; }
    void skipBlanks()
    {
        while (p < end && isBlank(*p))
            ++p;
    }

    const char* p;
    const char* end;
};

// What a void sample holds in the files: -32767 (the format's own) and -32768.
bool isVoidElevation(long e)
{
    return e == -32767 || e == -32768;
}

// USGS horizontal datum codes: 1 NAD27, 2 WGS72, 3 WGS84, 4 NAD83.
TerrainArea::Datum datumOfCode(long code)
{
    switch (code) {
    case 1:
        return TerrainArea::Datum::Nad27;
    case 2:
        return TerrainArea::Datum::Wgs72;
    case 3:
        return TerrainArea::Datum::Wgs84;
    case 4:
        return TerrainArea::Datum::Nad83;
    default:
        return TerrainArea::Datum::Unknown;
    }
}

// Voids further than this many samples from any height stay void.
constexpr int kVoidReach = 8;

bool firstProfileAt(DemText& text, std::size_t offset)
{
    text.seek(offset);
    long row = 0;
    long column = 0;
    return text.readInt(row) && text.readInt(column) && row == 1 && column == 1;
}

// Number of samples spanning `extent` at `spacing`, plus one for the first.
// False for a spacing or extent a sound header cannot have.
bool sampleCount(double extent, double spacing, double slack, std::int32_t& count)
{
    if (!(spacing > 0.0))
        return false;
    const double steps = std::trunc(extent / spacing + slack);
    if (!std::isfinite(steps) || steps < 0.0 || steps >= 2147483647.0)
        return false;
    count = static_cast<std::int32_t>(steps) + 1;
    return true;
}

double truncated(double value)
{
    return std::isfinite(value) ? std::trunc(value) : 0.0;
}

} // namespace

bool readDEMData(TerrainArea& area, std::string_view bytes, const std::string& fileName)
{
    const char* file = fileName.c_str();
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
        if (!newerHeader) {
            // The caller says it could not be read; this says why.
            if (bytes.size() < kNewDataStarts[0])
                qWarning("DEM file %s refused: it ends inside its header (%zu bytes)", file, bytes.size());
            else
                qWarning("DEM file %s refused: no profile starts where its header ends", file);
            return false;
        }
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
    long declaredProfiles = 0;
    {
        long rowsOfProfiles = 0;
        text.readInt(rowsOfProfiles);
        text.readInt(declaredProfiles);
    }
    area.yResolution = yResolution;
    area.zResolution = zResolution;
    area.floatSamples = feet || zResolution < 1.0;

    double corner[8] = {};
    text.seek(kCornersOffset);
    for (double& value : corner)
        text.readReal(value, kRealFieldWidth);
    // Profiles are placed by their starting northing (or latitude) above this base.
    const double baseY = std::min(corner[1], corner[7]);

    double fileMinimum = 0.0;
    double fileMaximum = 0.0;
    text.readReal(fileMinimum, kRealFieldWidth);
    text.readReal(fileMaximum, kRealFieldWidth);
    fileMinimum = truncated(fileMinimum);
    fileMaximum = truncated(fileMaximum);

    long datum = 0;
    if (newerHeader) {
        text.seek(kDatumOffset);
        text.readInt(datum);
    }
    // UTM grids are projected on their datum's ellipsoid; no shift between
    // datums is applied, so the grid lands where its own coordinates say.
    area.setEllipsoidForDatum(area.isUTM ? datumOfCode(datum) : TerrainArea::Datum::Unknown);

    if (area.isUTM) {
        for (std::size_t i = 0; i < 4; ++i)
            area.utmCorners[i] = {truncToInt32(corner[2 * i]), truncToInt32(corner[2 * i + 1])};
        area.cornersToDegrees();
    } else {
        for (std::size_t i = 0; i < 4; ++i)
            area.corners[i] = {corner[2 * i] / 3600.0, corner[2 * i + 1] / 3600.0};
    }

    area.extentsFromCorners();
    bool sized = false;
    // Northing (or arc-seconds) of row 0.
    double rowBase = baseY;
    bool rowsOnMultiples = false;
    if (area.isUTM) {
        // UTM rows lie on whole multiples of the spacing, as the format's
        // quadrangles lay them out and as GDAL places the samples of any UTM
        // file: from the multiple at or below the southern corners to the one
        // at or above the northern ones; a profile starts on the row nearest
        // its first northing.
        const double northMost = std::max(corner[3], corner[5]);
        const double south = std::floor(baseY / yResolution) * yResolution;
        const double north = std::ceil(northMost / yResolution) * yResolution;
        rowsOnMultiples = yResolution > 0.0 && std::isfinite(south) && std::isfinite(north);
        if (rowsOnMultiples)
            rowBase = south;
        sized = sampleCount(area.right - area.left, xResolution, 0.999, area.columns) &&
            (rowsOnMultiples ? sampleCount(north - south, yResolution, 0.5, area.rows)
                             : sampleCount(area.top - area.bottom, yResolution, 0.999, area.rows));
    } else {
        // Geographic files are sized from their own spacing (arc-seconds), to the
        // nearest whole step: spacings are written with seven significant digits
        // (300.0028" as 3.000028D+02), which leaves the extent a hair short of or
        // beyond a whole number of steps.
        sized = sampleCount((area.right - area.left) * 3600.0, xResolution, 0.5, area.columns) &&
            sampleCount((area.top - area.bottom) * 3600.0, yResolution, 0.5, area.rows);
    }
    if (!sized) {
        qWarning("DEM header gives no usable grid (resolution %g x %g)", xResolution, yResolution);
        qWarning("DEM file %s refused: its header gives no usable grid", file);
        area.columns = 0;
        area.rows = 0;
        return false;
    }

    auto refuse = [&](const char* what) {
        qWarning("DEM file %s refused: %s", file, what);
        area.samples16.clear();
        area.samples32.clear();
        area.columns = 0;
        area.rows = 0;
        return false;
    };
    auto refuseWith = [&](const char* format, long a, long b) {
        char what[160];
        std::snprintf(what, sizeof what, format, a, b);
        return refuse(what);
    };

    if (declaredProfiles != area.columns)
        return refuseWith("its header declares %ld profiles, its corners and spacing give %ld", declaredProfiles,
                          area.columns);
    // Every profile takes at least its 144-byte header and six bytes per
    // elevation: a grid far beyond that is a damaged header, not data.
    const std::size_t dataBytes = bytes.size() - std::min(bytes.size(), dataStart);
    if (static_cast<std::size_t>(area.columns) > dataBytes / 144 + 1 ||
        static_cast<double>(area.columns) * static_cast<double>(area.rows) * 6.0 > 4.0 * static_cast<double>(dataBytes))
        return refuseWith("its header declares %ld x %ld samples, more than the file holds", area.columns, area.rows);

    if (!area.allocate())
        return refuse("no grid could be allocated");

    area.gridWest = corner[0];
    area.gridSouth = rowBase;
    area.gridStepX = xResolution;
    area.gridStepY = yResolution;

    const double scale = zResolution * unitFactor;
    const bool direct = !area.floatSamples && scale == 1.0;
    const double lowestAllowed = fileMinimum * unitFactor - 1.0;
    const double highestAllowed = fileMaximum * unitFactor + 1.0;
    const std::size_t rows = static_cast<std::size_t>(area.rows);
    ProfileScanner scan(bytes, dataStart);
    std::size_t outside = 0;
    std::size_t stored = 0; // heights put into the grid (no cell is written twice)
    for (std::int32_t column = 0; column < area.columns; ++column) {
        long header[4] = {};
        double profile[5] = {};
        bool ok = true;
        for (long& value : header)
            ok = ok && scan.integer(value);
        for (double& value : profile)
            ok = ok && scan.real(value);
        if (!ok)
            return refuseWith("profile %ld of %ld is cut short or malformed", column + 1L, area.columns);
        if (header[1] != column + 1)
            return refuseWith("profile %ld is numbered %ld", column + 1L, header[1]);
        const long count = header[2];
        if (count < 1 || static_cast<std::size_t>(count) > dataBytes / 6)
            return refuseWith("profile %ld declares %ld elevations", column + 1L, count);
        if (column == 0)
            area.gridWest = profile[0];
        const double firstRowExact = (profile[1] - rowBase) / yResolution;
        // A hair below a whole row is that row: starting northings are written
        // with finite precision.
        double firstRow = rowsOnMultiples ? std::round(firstRowExact)
                                          : std::trunc(firstRowExact + (firstRowExact >= 0 ? 1e-6 : -1e-6));
        if (!std::isfinite(firstRow)) // a base no number: nothing lands in the grid
            firstRow = 1.0e18;
        const std::size_t columnStart = static_cast<std::size_t>(column) * rows;
        // Elevations k = first ... last - 1 land inside the grid.
        const double lowestK = std::clamp(-firstRow, 0.0, static_cast<double>(count));
        const double highestK = std::clamp(static_cast<double>(area.rows) - firstRow, 0.0, static_cast<double>(count));
        const long first = static_cast<long>(lowestK);
        const long last = std::max(first, static_cast<long>(highestK));
        const long rowOffset = static_cast<long>(std::clamp(firstRow, -1.0e15, 1.0e15));
        for (long k = 0; k < count; ++k) {
            long elevation = 0;
            if (!scan.integer(elevation))
                return refuseWith("profile %ld ends after %ld elevations", column + 1L, k);
            if (k < first || k >= last || isVoidElevation(elevation))
                continue;
            const std::size_t row = static_cast<std::size_t>(rowOffset + k);
            const std::size_t index = columnStart + row;
            ++stored;
            if (direct) {
                if (elevation < lowestAllowed || elevation > highestAllowed)
                    ++outside;
                area.samples16[index] = static_cast<std::int16_t>(elevation);
            } else {
                const double h = static_cast<double>(elevation) * scale;
                if (h < lowestAllowed || h > highestAllowed)
                    ++outside;
                area.setFromFloat(column, static_cast<int>(row), h);
            }
        }
    }
    // A further profile numbered as the next one means the header's count is short.
    {
        ProfileScanner after = scan;
        long rowId = 0;
        long columnId = 0;
        if (after.integer(rowId) && after.integer(columnId) && rowId == 1 && columnId == area.columns + 1)
            return refuseWith("it holds more profiles than the %ld its header declares", area.columns, 0);
    }
    if (outside > 0)
        return refuseWith("%ld elevations lie outside the header's range of heights", static_cast<long>(outside), 0);

    // Voids (void samples, and cells no profile reached) are no heights: they
    // take their nearest neighbours' heights or stay void, which leaves the
    // point to the planet's own relief.
    std::size_t left = 0;
    const std::size_t filled =
        stored == static_cast<std::size_t>(area.columns) * rows ? 0 : area.fillVoids(kVoidReach, &left);
    if (filled > 0 || left > 0)
        qWarning("DEM file %s: %zu void samples filled from their neighbours, %zu left to the planet", file, filled,
                 left);
    if (left == static_cast<std::size_t>(area.columns) * rows)
        return refuse("it holds no heights, only voids");

    // One metre of slack around the file's own range.
    area.minHeight = toFloatHeight(lowestAllowed);
    area.maxHeight = toFloatHeight(highestAllowed);
    return true;
}

bool readDEM(TerrainArea& area, const std::string& path)
{
    // Mapped rather than copied: the text is read once, front to back.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    if (size == 0) {
        ::close(fd);
        return readDEMData(area, std::string_view(), path);
    }
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED)
        return false;
    ::madvise(mapped, size, MADV_SEQUENTIAL);
    const bool ok = readDEMData(area, std::string_view(static_cast<const char*>(mapped), size), path);
    ::munmap(mapped, size);
    return ok;
}
