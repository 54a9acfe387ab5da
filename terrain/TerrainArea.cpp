#include "terrain/TerrainArea.h"

#include "scene/CatmullRom.h"
#include "support/CImage.h"
#include "terrain/utmTools.h"
#include "support/MathConstants.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A quarter of a billion samples: far above any real elevation tile, small enough
// that a damaged header cannot ask for more memory than a desktop has.
std::size_t currentSampleLimit = std::size_t(1) << 28;

constexpr double kUtmScale = 0.9996;
constexpr double kDegToRad = math::pi / 180.0;
constexpr double kRadToDeg = 180.0 / math::pi;

// Truncation toward zero, wrapped to 16 bits the way an integer grid keeps it.
// Defined for every input: NaN (and infinities) have no integer value and
// become the no-data value.
std::int16_t wrapToInt16(double value)
{
    if (!std::isfinite(value))
        return static_cast<std::int16_t>(TerrainArea::noData);
    const double wrapped = std::fmod(std::trunc(value), 65536.0); // exact, |wrapped| < 65536
    return static_cast<std::int16_t>(static_cast<std::int32_t>(wrapped));
}


} // namespace

float toFloatHeight(double value)
{
    constexpr double highest = std::numeric_limits<float>::max();
    if (value > highest)
        return std::numeric_limits<float>::max();
    if (value < -highest)
        return -std::numeric_limits<float>::max();
    return static_cast<float>(value); // NaN stays NaN
}

std::size_t TerrainArea::sampleLimit()
{
    return currentSampleLimit;
}

void TerrainArea::setSampleLimit(std::size_t limit)
{
    currentSampleLimit = limit;
}

bool TerrainArea::allocate()
{
    samples16.clear();
    samples32.clear();
    samples16.shrink_to_fit();
    samples32.shrink_to_fit();
    const bool sized =
        columns > 0 && rows > 0 && static_cast<std::size_t>(columns) <= sampleLimit() / static_cast<std::size_t>(rows);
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

bool TerrainArea::hasSamples() const
{
    return columns > 0 && rows > 0 &&
        (floatSamples ? samples32.size() : samples16.size()) ==
        static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
}

bool TerrainArea::inGrid(int column, int row) const
{
    return column >= 0 && row >= 0 && column < columns && row < rows && hasSamples();
}

std::size_t TerrainArea::indexOf(int column, int row) const
{
    return static_cast<std::size_t>(column) * static_cast<std::size_t>(rows) + static_cast<std::size_t>(row);
}

void TerrainArea::setFromInteger(int column, int row, std::int32_t value)
{
    if (!inGrid(column, row))
        return;
    const auto kept = static_cast<std::int16_t>(value); // integer grids hold 16 bits
    if (floatSamples)
        samples32[indexOf(column, row)] = static_cast<float>(kept);
    else
        samples16[indexOf(column, row)] = kept;
}

void TerrainArea::setFromFloat(int column, int row, double value)
{
    if (!inGrid(column, row))
        return;
    if (floatSamples)
        samples32[indexOf(column, row)] = toFloatHeight(value);
    else
        samples16[indexOf(column, row)] = wrapToInt16(value);
}

double TerrainArea::sample(int column, int row) const
{
    if (!inGrid(column, row))
        return noData;
    return floatSamples ? static_cast<double>(samples32[indexOf(column, row)])
                        : static_cast<double>(samples16[indexOf(column, row)]);
}

void TerrainArea::computeMinMax()
{
    float lowest = 100000.0f;
    float highest = -100000.0f;
    auto visit = [&](float h) {
        if (h == static_cast<float>(noData))
            return;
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

void TerrainArea::cornersFromExtents()
{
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

bool TerrainArea::cornersToDegrees()
{
    if (!isUTM)
        return true;
    UtmProjection projection;
    if (projection.init(ellipsoidMajor, ellipsoidMinor, kUtmScale, utmZone) != 0)
        return false;
    utm = projection;
    bool converted = true;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        double longitude = 0.0;
        double latitude = 0.0;
        if (utm.inverse(utmCorners[i].first, utmCorners[i].second, &longitude, &latitude) == 0)
            corners[i] = {besideCentralMeridian(longitude), latitude * kRadToDeg};
        else
            converted = false;
    }
    findOutline();
    return converted;
}

void TerrainArea::findOutline()
{
    outlineKnown = false;
    if (!isUTM || !(gridStepX > 0.0) || !(gridStepY > 0.0) || columns <= 0 || rows <= 0)
        return;
    // The outline's edges are curves in degrees; one point per step along
    // each (and a margin for the bulge between them) bounds them.
    double west = std::numeric_limits<double>::infinity(), east = -west, south = west, north = -west;
    auto take = [&](double u, double v) {
        double longitude = 0.0, latitude = 0.0;
        if (utm.inverse(gridWest + u * gridStepX, gridSouth + v * gridStepY, &longitude, &latitude) != 0)
            return; // beyond the projection's reach: no height there either
        longitude = besideCentralMeridian(longitude);
        west = std::min(west, longitude);
        east = std::max(east, longitude);
        south = std::min(south, latitude * kRadToDeg);
        north = std::max(north, latitude * kRadToDeg);
    };
    const double lastU = columns - 0.5, lastV = rows - 0.5;
    for (std::int32_t c = 0; c <= columns; ++c) {
        take(c - 0.5, -0.5);
        take(c - 0.5, lastV);
    }
    for (std::int32_t r = 0; r <= rows; ++r) {
        take(-0.5, r - 0.5);
        take(lastU, r - 0.5);
    }
    if (!(west <= east) || !(south <= north))
        return;
    constexpr double kMargin = 1e-5; // degrees, about a metre
    // Never less than the bounds.
    outlineWest = std::min(west, this->west()) - kMargin;
    outlineEast = std::max(east, this->east()) + kMargin;
    outlineSouth = std::min(south, this->south()) - kMargin;
    outlineNorth = std::max(north, this->north()) + kMargin;
    outlineKnown = true;
}

double TerrainArea::besideCentralMeridian(double longitude) const
{
    // Zones 1 and 60 and their neighbours reach across 180 degrees: their
    // longitudes run on past it (181 rather than -179), so the bounds stay
    // an interval.
    const double centre = utm.lonCenter * kRadToDeg;
    return centre + std::remainder(longitude * kRadToDeg - centre, 360.0);
}

double TerrainArea::onArea(double longitude) const
{
    if (!(west() < -180.0 || east() > 180.0))
        return longitude;
    const double centre = (west() + east()) / 2.0;
    return centre + std::remainder(longitude - centre, 360.0);
}

bool TerrainArea::boxContains(double longitude, double latitude) const
{
    // The latitude first: it needs no wrapping, and most points a planet
    // asks about lie north or south of most of its areas.
    if (outlineKnown) {
        if (!(outlineSouth <= latitude && latitude <= outlineNorth))
            return false;
        longitude = onArea(longitude);
        return outlineWest <= longitude && longitude <= outlineEast;
    }
    // A sample on the edge is on the grid also where its position was
    // computed another way: from a spacing written with seven digits, GDAL
    // puts the last column of a DEM a few centimetres beyond its corners. A
    // thousandth of a step (and never less than rounding) is allowed for.
    const double slackY = std::max(1e-9, rows > 1 ? 1e-3 * (north() - south()) / (rows - 1) : 0.0);
    if (!(south() - slackY <= latitude && latitude <= north() + slackY))
        return false;
    longitude = onArea(longitude);
    const double slackX = std::max(1e-9, columns > 1 ? 1e-3 * (east() - west()) / (columns - 1) : 0.0);
    return west() - slackX <= longitude && longitude <= east() + slackX;
}

void TerrainArea::extentsFromCorners()
{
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

void TerrainArea::setEllipsoidForDatum(Datum datum)
{
    switch (datum) {
    case Datum::Wgs84:
    case Datum::Nad83:
        // WGS 84's ellipsoid differs from GRS 80 by a tenth of a millimetre.
        ellipsoidMajor = grs80Major;
        ellipsoidMinor = grs80Minor;
        break;
    case Datum::Wgs72:
        ellipsoidMajor = wgs72Major;
        ellipsoidMinor = wgs72Minor;
        break;
    default:
        ellipsoidMajor = clarke1866Major;
        ellipsoidMinor = clarke1866Minor;
        break;
    }
}

std::size_t TerrainArea::countVoids() const
{
    if (floatSamples)
        return static_cast<std::size_t>(std::count(samples32.begin(), samples32.end(), static_cast<float>(noData)));
    return static_cast<std::size_t>(std::count(samples16.begin(), samples16.end(), static_cast<std::int16_t>(noData)));
}

std::size_t TerrainArea::fillVoids(int reach, std::size_t* left)
{
    if (left)
        *left = 0;
    if (!hasSamples())
        return 0;
    const std::size_t voids = countVoids();
    if (voids == 0)
        return 0;
    // Rings outwards from the samples with heights, one step (eight
    // neighbours) at a time: every void takes the height of the first ring
    // that reaches it, in a fixed order, so the result is the same every run.
    const std::size_t count = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    std::vector<std::uint8_t> isVoid(count);
    std::vector<std::size_t> front;
    for (std::size_t i = 0; i < count; ++i) {
        isVoid[i] = (floatSamples ? samples32[i] == static_cast<float>(noData)
                                  : samples16[i] == static_cast<std::int16_t>(noData))
            ? 1
            : 0;
        if (!isVoid[i])
            front.push_back(i);
    }
    std::size_t filled = 0;
    std::vector<std::size_t> next;
    for (int step = 0; step < reach && !front.empty() && filled < voids; ++step) {
        next.clear();
        for (std::size_t from : front) {
            const int c = static_cast<int>(from / static_cast<std::size_t>(rows));
            const int r = static_cast<int>(from % static_cast<std::size_t>(rows));
            for (int dc = -1; dc <= 1; ++dc) {
                for (int dr = -1; dr <= 1; ++dr) {
                    const int nc = c + dc;
                    const int nr = r + dr;
                    if (nc < 0 || nr < 0 || nc >= columns || nr >= rows)
                        continue;
                    const std::size_t to = indexOf(nc, nr);
                    if (isVoid[to] != 1)
                        continue;
                    isVoid[to] = 2; // filled in this ring: a source for the next one
                    if (floatSamples)
                        samples32[to] = samples32[from];
                    else
                        samples16[to] = samples16[from];
                    next.push_back(to);
                    ++filled;
                }
            }
        }
        front.swap(next);
    }
    if (left)
        *left = voids - filled;
    return filled;
}

bool TerrainArea::gridPosition(double longitude, double latitude, double& u, double& v) const
{
    if (isUTM && gridStepX > 0.0 && gridStepY > 0.0) {
        double x = 0.0;
        double y = 0.0;
        if (utm.forward(longitude * kDegToRad, latitude * kDegToRad, &x, &y) != 0)
            return false;
        u = (x - gridWest) / gridStepX;
        v = (y - gridSouth) / gridStepY;
        return true;
    }
    u = (onArea(longitude) - west()) * (columns - 1) / (east() - west());
    v = (latitude - south()) * (rows - 1) / (north() - south());
    return true;
}


double TerrainArea::heightAt(double longitude, double latitude) const
{
    const int nx = columns;
    const int ny = rows;
    if (nx <= 0 || ny <= 0)
        return std::nan("");
    double u = 0.0, v = 0.0;
    if (!gridPosition(longitude, latitude, u, v) || !std::isfinite(u) || !std::isfinite(v))
        return std::nan("");
    // Each sample stands for its cell: beyond half a step past the outermost
    // samples the point is off the grid (the planet asks only within an
    // area's bounds; other callers may ask anywhere).
    if (!(u >= -0.5 && v >= -0.5 && u <= nx - 0.5 && v <= ny - 0.5))
        return std::nan("");
    if (isUTM) {
        // Up to there the edge sample answers.
        u = std::clamp(u, 0.0, static_cast<double>(nx - 1));
        v = std::clamp(v, 0.0, static_cast<double>(ny - 1));
    }
    // A point within a millionth of a step of a sample is on it: positions
    // that went through a projection and back are a hair off, and next to a
    // void that hair must not decide whether there is a height.
    constexpr double kOnSample = 1e-6;
    const double nearestU = std::round(u), nearestV = std::round(v);
    if (std::fabs(u - nearestU) < kOnSample)
        u = nearestU;
    if (std::fabs(v - nearestV) < kOnSample)
        v = nearestV;
    const long long u0 = static_cast<long long>(std::floor(u));
    const long long v0 = static_cast<long long>(std::floor(v));
    const double fu = u - static_cast<double>(u0);
    const double fv = v - static_cast<double>(v0);
    // Catmull-Rom between the samples (not smoothstep, whose flat passes
    // through the samples made dunes of mountain ranges).
    double m[4][4]; // [row][column] around (u0, v0), NaN where there is no height
    bool voids[4][4];
    // The sixteen samples are read as sample() reads them, with the storage
    // checked once: the planet asks this for every new vertex, and for the
    // slope under its snow four times more.
    const bool stored = hasSamples();
    for (int b = 0; b < 4; ++b)
        for (int a = 0; a < 4; ++a) {
            const long long p = u0 - 1 + a, q = v0 - 1 + b;
            const bool inside = p >= 0 && q >= 0 && p < nx && q < ny;
            double h = noData;
            if (inside && stored) {
                const std::size_t index =
                    static_cast<std::size_t>(p) * static_cast<std::size_t>(ny) + static_cast<std::size_t>(q);
                h = floatSamples ? static_cast<double>(samples32[index]) : static_cast<double>(samples16[index]);
            }
            voids[b][a] = inside && h == noData;
            m[b][a] = h == noData ? std::nan("") : h;
        }
    // The four around the point decide: a void with a say in the blend leaves
    // the point to the next area or the planet's relief. Beyond the grid's
    // edge (a point on the edge, give or take rounding) the edge answers.
    const double inner[2][2] = {{(1 - fu) * (1 - fv), fu * (1 - fv)}, {(1 - fu) * fv, fu * fv}};
    for (int b = 0; b < 2; ++b)
        for (int a = 0; a < 2; ++a)
            if (voids[1 + b][1 + a] && inner[b][a] != 0.0)
                return std::nan("");
    // One without a say takes its neighbour's height; the outer ring continues
    // the slope of the inner samples where it has no height of its own.
    for (int b = 1; b <= 2; ++b) {
        if (std::isnan(m[b][1]))
            m[b][1] = m[b][2];
        if (std::isnan(m[b][2]))
            m[b][2] = m[b][1];
    }
    for (int a = 1; a <= 2; ++a) {
        if (std::isnan(m[1][a]))
            m[1][a] = m[2][a];
        if (std::isnan(m[2][a]))
            m[2][a] = m[1][a];
        if (std::isnan(m[0][a]))
            m[0][a] = 2.0 * m[1][a] - m[2][a];
        if (std::isnan(m[3][a]))
            m[3][a] = 2.0 * m[2][a] - m[1][a];
    }
    for (int b = 0; b < 4; ++b) {
        if (std::isnan(m[b][0]))
            m[b][0] = 2.0 * m[b][1] - m[b][2];
        if (std::isnan(m[b][3]))
            m[b][3] = 2.0 * m[b][2] - m[b][1];
    }
    return catmull_rom::blend(m, fu, fv);
}

std::int32_t truncToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}
