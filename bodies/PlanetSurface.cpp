// The planet's surface queries: the cube-sphere cell mapping and the height
// and colour of a cell. The terrain asks these for every vertex of every new
// patch, so the common path (procedural relief at integer cells) stays a
// handful of table lookups.
#include "bodies/NyPlanet.h"

#include "scene/CatmullRom.h"
#include "support/CImage.h"
#include "terrain/TerrainArea.h"
#include "support/MathConstants.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kDegreesPerRadian = 57.295779513082195;
constexpr double kInverseTwoPi = 0.15915494309189498;
constexpr double kInversePi = 0.31830988618378997;
// A picture's bytes to 0 … 1 by a multiplication: the same as dividing by 255
// up to rounding, without a division in each channel.
constexpr double kInverse255 = 1.0 / 255.0;
// Patches at this level and finer are drawn in the near depth range; from
// here on the relief must not push a point across sea level.
constexpr std::int32_t kNearLevel = LODObject::nearLevel;

double smoothstep(double t)
{
    return t * t * (3.0 - 2.0 * t);
}

// n wrapped into 0 … size − 1, as an index. Nearly every n asked already
// lies there: it is taken as it is, without the division.
std::size_t wrapIndex(long long n, int size)
{
    if (n >= 0 && n < size)
        return static_cast<std::size_t>(n);
    const long long m = n % size;
    return static_cast<std::size_t>(m < 0 ? m + size : m);
}

// The element at (row, column) of rows `width` long.
std::size_t gridIndex(std::size_t row, std::size_t column, int width)
{
    return row * static_cast<std::size_t>(width) + column;
}

// The two angles of a cell's direction that the areas, the height image, the
// colour picture and the snow line all start from: atan2(i, k) around the
// polar axis and atan2(√(i² + k²), j) down from the north pole. They are most
// of the cost of a vertex, and a new vertex asks its height and then its
// colour at the same cell: each thread keeps the angle down from the pole of
// the last cell it was asked about. The angle around the axis depends on i and
// k alone, and on the four faces around the equator one of them is the face's
// own constant: the vertices of a patch column share it. Those are kept in a
// small table by (i, k), so a patch computes it about once per column.
//
// The answers are the same numbers, asked again or not.
class CellAngles {
public:
    double around(std::int32_t i, std::int32_t, std::int32_t k) { return columnAround(i, k); }

    double fromNorth(std::int32_t i, std::int32_t j, std::int32_t k)
    {
        if (!haveFromNorth || i != cellI || j != cellJ || k != cellK) {
            fromNorthValue = fromNorthOf(i, j, k);
            cellI = i;
            cellJ = j;
            cellK = k;
            haveFromNorth = true;
        }
        return fromNorthValue;
    }

    // The angle down from the north pole, worked out afresh.
    static double fromNorthOf(std::int32_t i, std::int32_t j, std::int32_t k)
    {
        const double di = i, dk = k;
        return std::atan2(std::sqrt(di * di + dk * dk), static_cast<double>(j));
    }

private:
    struct AroundSlot {
        std::int32_t i = 0, k = 0;
        bool known = false;
        double value = 0.0;
    };

    double columnAround(std::int32_t i, std::int32_t k)
    {
        // A multiplicative hash: patch columns lie 2^n cells apart, which
        // low bits alone would send to one slot.
        const std::uint32_t h =
            (static_cast<std::uint32_t>(i) * 0x9E3779B1u + static_cast<std::uint32_t>(k) * 0x85EBCA77u) >> 27;
        AroundSlot& slot = aroundSlots[h];
        if (!slot.known || slot.i != i || slot.k != k) {
            slot.value = std::atan2(static_cast<double>(i), static_cast<double>(k));
            slot.i = i;
            slot.k = k;
            slot.known = true;
        }
        return slot.value;
    }

    std::array<AroundSlot, 32> aroundSlots{};
    std::int32_t cellI = 0, cellJ = 0, cellK = 0;
    bool haveFromNorth = false;
    double fromNorthValue = 0.0;
};

thread_local CellAngles cellAngles;

// 2^n, exactly (as std::ldexp(1.0, n)), without the library call for the
// exponents of normal numbers.
double powerOfTwo(int n)
{
    if (n < -1022 || n > 1023)
        return std::ldexp(1.0, n);
    return std::bit_cast<double>(static_cast<std::uint64_t>(n + 1023) << 52);
}

// ⌊x⌋ and std::llround(x), the same numbers, without the library calls where
// x has no bits below the units to lose (|x| < 2^52).
constexpr double kExactIntegers = 4503599627370496.0;

double floorOf(double x)
{
    if (!(std::fabs(x) < kExactIntegers))
        return std::floor(x);
    const double t = static_cast<double>(static_cast<long long>(x));
    // Whole numbers (and −0) are their own floor.
    if (t == x)
        return x;
    return t > x ? t - 1.0 : t;
}

long long roundHalfAway(double x)
{
    if (!(std::fabs(x) < kExactIntegers))
        return std::llround(x);
    const long long t = static_cast<long long>(x);
    const double f = x - static_cast<double>(t);
    return f >= 0.5 ? t + 1 : (f <= -0.5 ? t - 1 : t);
}

// The index after `index` in a row of `size` that wraps round.
std::size_t nextWrapped(std::size_t index, int size)
{
    return index + 1 == static_cast<std::size_t>(size) ? 0 : index + 1;
}

// The remainder of a whole number of metres by 16, as std::fmod gives it
// (sign of the dividend), in integers where the number fits.
double remainderBy16(double whole)
{
    if (!(std::fabs(whole) < 9.0e18))
        return std::fmod(whole, 16.0);
    return static_cast<double>(static_cast<long long>(whole) % 16);
}

// Whether an area may hold the point: its bounds, or for a UTM grid (no
// longitude/latitude rectangle) the box of its outline; the area's own
// lookup decides within.
bool contains(const TerrainArea& area, double longitude, double latitude)
{
    return area.boxContains(longitude, latitude);
}

} // namespace

// A cell's direction and its angles for one query: each angle is taken from
// the thread's CellAngles at most once, however many of the lookups below the
// query makes ask for it.
class CellPlace {
public:
    CellPlace(std::int32_t i_, std::int32_t j_, std::int32_t k_)
        : i(i_)
        , j(j_)
        , k(k_)
        , angles(cellAngles)
    {
    }
    // A cell whose angle down from the pole is known already.
    CellPlace(std::int32_t i_, std::int32_t j_, std::int32_t k_, CellAngles& angles_, double fromNorth_)
        : i(i_)
        , j(j_)
        , k(k_)
        , angles(angles_)
        , fromNorthKnown(true)
        , fromNorthValue(fromNorth_)
    {
    }

    std::int32_t cellI() const { return i; }
    std::int32_t cellJ() const { return j; }
    std::int32_t cellK() const { return k; }

    double around()
    {
        if (!aroundKnown) {
            aroundValue = angles.around(i, j, k);
            aroundKnown = true;
        }
        return aroundValue;
    }
    double fromNorth()
    {
        if (!fromNorthKnown) {
            fromNorthValue = angles.fromNorth(i, j, k);
            fromNorthKnown = true;
        }
        return fromNorthValue;
    }

    // Geographic position: +Y is north, longitude 0 lies towards +Z and +90°
    // towards +X.
    double longitude() { return std::clamp(around() * kDegreesPerRadian, -180.0, 180.0); }
    double latitude() { return std::clamp(90.0 - fromNorth() * kDegreesPerRadian, -90.0, 90.0); }

    // Column u and row v in a picture of the whole globe, W × H: longitude
    // −180° at column 0, the south pole at row 0.
    double globeColumn(int W) { return (around() + math::shortPi) * W * kInverseTwoPi; }
    double globeRow(int H) { return (1.0 - fromNorth() * kInversePi) * H; }

    // 1 / cos²(latitude), from the direction itself: cos(latitude) is
    // √(i² + k²) / |(i, j, k)|, so this is (i² + j² + k²) / (i² + k²), the
    // same number up to rounding. It needs neither angle, so it is ready long
    // before the atan2 behind latitude() is. Infinite on the polar axis.
    double inverseCosineSquared() const
    {
        const double di = i, dj = j, dk = k;
        const double axial = di * di + dk * dk;
        return (axial + dj * dj) / axial;
    }

private:
    std::int32_t i, j, k;
    CellAngles& angles;
    bool aroundKnown = false, fromNorthKnown = false;
    double aroundValue = 0.0, fromNorthValue = 0.0;
};

// What the cells of one batch share in the height picture: the 4 × 4 samples
// around a point (the height's blend) and the differences around a sample
// (the slope), kept for the last few places asked. At the fine levels a whole
// patch lies within one or two samples of the picture. The kept numbers are
// the ones read afresh, computed the same way; they live only as long as the
// batch, for one planet (the first that asks), so the picture cannot change
// under them.
struct SurfaceSamples {
    static constexpr int kept = 4;
    struct Block {
        long long u0 = 0, v0 = 0;
        double columns[4][4]; // columns[a][b]: column a, row b
    };
    struct Differences {
        std::size_t c = 0, r = 0;
        double east = 0.0, north = 0.0;
    };
    const NyPlanet* owner = nullptr;
    std::array<Block, kept> blocks;
    std::array<Differences, kept> differences;
    int blockCount = 0, nextBlock = 0;
    int differenceCount = 0, nextDifference = 0;

    // Whether `planet` may use these: the first to ask owns them.
    bool usableBy(const NyPlanet* planet)
    {
        if (!owner)
            owner = planet;
        return owner == planet;
    }
    const Block* block(long long u0, long long v0) const
    {
        for (int n = 0; n < blockCount; ++n)
            if (blocks[static_cast<std::size_t>(n)].u0 == u0 && blocks[static_cast<std::size_t>(n)].v0 == v0)
                return &blocks[static_cast<std::size_t>(n)];
        return nullptr;
    }
    Block& newBlock(long long u0, long long v0)
    {
        Block& b = blocks[static_cast<std::size_t>(nextBlock)];
        nextBlock = (nextBlock + 1) % kept;
        blockCount = std::min(blockCount + 1, kept);
        b.u0 = u0;
        b.v0 = v0;
        return b;
    }
    const Differences* differencesAt(std::size_t c, std::size_t r) const
    {
        for (int n = 0; n < differenceCount; ++n)
            if (differences[static_cast<std::size_t>(n)].c == c && differences[static_cast<std::size_t>(n)].r == r)
                return &differences[static_cast<std::size_t>(n)];
        return nullptr;
    }
    void keepDifferences(std::size_t c, std::size_t r, double east, double north)
    {
        differences[static_cast<std::size_t>(nextDifference)] = {c, r, east, north};
        nextDifference = (nextDifference + 1) % kept;
        differenceCount = std::min(differenceCount + 1, kept);
    }
};

void NyPlanet::cellSurfaces(const Vector3i* cells, int count, std::int32_t level, const double* baseHeights,
                            bool ground, double* heights, RGBA* colours) const
{
    CellAngles& angles = cellAngles;
    SurfaceSamples samples;
    const bool withSea = ground ? false : hasWater;
    constexpr int chunk = TerrainSource::patchVertices;
    std::array<double, chunk> fromNorth;
    for (int start = 0; start < count; start += chunk) {
        const int n = std::min(chunk, count - start);
        // The angles down from the pole first, one atan2 after the other:
        // with nothing waiting on each, the processor overlaps them.
        for (int m = 0; m < n; ++m) {
            const Vector3i& c = cells[start + m];
            fromNorth[static_cast<std::size_t>(m)] = CellAngles::fromNorthOf(c.x, c.y, c.z);
        }
        for (int m = 0; m < n; ++m) {
            const int at = start + m;
            const Vector3i& c = cells[at];
            CellPlace place(c.x, c.y, c.z, angles, fromNorth[static_cast<std::size_t>(m)]);
            if (baseHeights)
                heights[at] = heightAt(place, level, baseHeights[at], &samples);
            colours[at] = colourAt(heights[at], place, withSea, &samples);
        }
    }
}

SurfaceCell NyPlanet::positionToCell(double x, double y, double z) const
{
    SurfaceCell result;
    result.altitude = std::sqrt(x * x + y * y + z * z) - radius;

    const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    const double m = ay > az ? ay : az;
    const double M = ax > m ? ax : m;
    const std::int32_t d = faceResolution / 2;

    std::int32_t i = 0, j = 0, k = 0;
    // The centre itself has no direction; it is given the +Z face's centre.
    if (M > 0.0) {
        const double s = d / M;
        i = static_cast<std::int32_t>(std::trunc(x * s));
        j = static_cast<std::int32_t>(std::trunc(y * s));
        k = static_cast<std::int32_t>(std::trunc(z * s));
    }

    // The dominant coordinate is set exactly: x × d / M may round just below d.
    // Ties go to z, then x, then y.
    if (az == M) {
        if (k >= 0) {
            result.face = 0;
            k = d;
        } else {
            result.face = 2;
            k = -d;
        }
    } else if (ax == M) {
        if (i >= 0) {
            result.face = 1;
            i = d;
        } else {
            result.face = 3;
            i = -d;
        }
    } else if (j >= 0) {
        result.face = 4;
        j = d;
    } else {
        result.face = 5;
        j = -d;
    }
    result.cell = Vector3i(i, j, k);
    return result;
}

Vector3d NyPlanet::cellToPosition(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t, double height) const
{
    return Vector3d(i, j, k).normalized() * (radius + height);
}

void NyPlanet::cellsToPositions(const Vector3i* cells, const int* vertices, int count, std::int32_t,
                                const double* heights, Vector3d* at, const double* skirtHeights,
                                Vector3d* skirtAt) const
{
    for (int m = 0; m < count; ++m) {
        const int n = vertices[m];
        const Vector3i& c = cells[n];
        const Vector3d direction = Vector3d(c.x, c.y, c.z).normalized();
        at[n] = direction * (radius + heights[n]);
        if (skirtHeights)
            skirtAt[n] = direction * (radius + skirtHeights[n]);
    }
}

Vector3d NyPlanet::cellNormal(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t) const
{
    return Vector3d(i, j, k).normalized();
}

double NyPlanet::areaHeight(const TerrainArea& area, double longitude, double latitude) const
{
    return area.heightAt(longitude, latitude);
}

double NyPlanet::cellHeight(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t level, double baseHeight) const
{
    CellPlace place(i, j, k);
    return heightAt(place, level, baseHeight, nullptr);
}

double NyPlanet::heightAt(CellPlace& place, std::int32_t level, double baseHeight, SurfaceSamples* samples) const
{
    // The sea shows its planet's ground; clouds have none.
    if (type == SeaLayer) {
        if (NyPlanet* planet = parentPlanet())
            return planet->heightAt(place, level, baseHeight, samples);
    }
    if (type == Clouds)
        return 0.0;

    // Real elevation data where an area covers the cell and is fine enough for
    // this level. An area too fine for a coarse patch is passed over, and the
    // relief that stands in for it must then keep the coast where the data has it.
    bool skippedArea = false;
    if (!areas.empty()) {
        const double longitude = place.longitude();
        const double latitude = place.latitude();
        for (const std::unique_ptr<TerrainArea>& area : areas) {
            // An area without samples or extent has nothing to give.
            if (!area || area->columns <= 0 || area->rows <= 0 || !(area->east() > area->west()) ||
                !(area->north() > area->south()) || !contains(*area, longitude, latitude))
                continue;
            if (level >= area->level - 2) {
                const double h = areaHeight(*area, longitude, latitude);
                if (!std::isnan(h))
                    return h;
                continue;
            }
            skippedArea = true;
        }
    }

    // The global height image, from its own level on.
    const int W = heightfieldWidth;
    const int Hh = heightfieldHeight;
    if (heightfieldSamples && W > 0 && Hh > 0 && level >= std::min(reliefLevel, heightfieldLevel)) {
        const double u = place.globeColumn(W);
        const double v = place.globeRow(Hh);
        // Catmull-Rom, as the terrain areas: smoothstep's flat passes through
        // the samples terraced the relief. Columns wrap round the globe; rows
        // end at the poles (wrapped, the north pole took the south pole's
        // height into its blend). The four columns and rows are found once
        // for the sixteen samples.
        const double u0 = floorOf(u), v0 = floorOf(v);
        const long long cu = static_cast<long long>(u0), cv = static_cast<long long>(v0);
        SurfaceSamples* kept = samples && samples->usableBy(this) ? samples : nullptr;
        if (const SurfaceSamples::Block* block = kept ? kept->block(cu, cv) : nullptr)
            return catmull_rom::blendColumns(block->columns, u - u0, v - v0);
        std::size_t columns[4];
        columns[0] = wrapIndex(cu - 1, W);
        for (int a = 1; a < 4; ++a)
            columns[a] = nextWrapped(columns[a - 1], W);
        const float* picture = heightfieldSamples.get();
        double read[4][4];
        double(&m)[4][4] = kept ? kept->newBlock(cu, cv).columns : read;
        for (int b = 0; b < 4; ++b) {
            const auto row = static_cast<std::size_t>(std::clamp<long long>(cv - 1 + b, 0, Hh - 1));
            const float* rowSamples = picture + gridIndex(row, 0, W);
            for (int a = 0; a < 4; ++a)
                m[a][b] = static_cast<double>(rowSamples[columns[a]]);
        }
        return catmull_rom::blendColumns(m, u - u0, v - v0);
    }

    // Procedural relief: every level adds noise of half the amplitude of the
    // level above, scaled by the local height.
    const double n = noise.noiseAtCell(place.cellI(), place.cellJ(), place.cellK());
    const double delta = n * (0.25 * reliefHeight + 0.5 * std::fabs(baseHeight)) * powerOfTwo(level - reliefLevel);
    const double result = baseHeight + delta;
    if (hasWater && (level >= kNearLevel || skippedArea) && result * baseHeight < 0.0)
        return baseHeight - delta;
    return result;
}

RGBA NyPlanet::samplePicture(const CImage& picture, double column, double row)
{
    const int W = picture.width;
    const int H = picture.height;
    const auto bytes = static_cast<std::size_t>(picture.bitsPerPixel / 8);
    const long long c0 = static_cast<long long>(floorOf(column));
    const long long r0 = static_cast<long long>(floorOf(row));
    const double sc = smoothstep(column - c0);
    const double sr = smoothstep(row - r0);
    const double weights[4] = {(1 - sc) * (1 - sr), sc * (1 - sr), (1 - sc) * sr, sc * sr};
    const std::size_t left = wrapIndex(c0, W);
    const std::size_t right = nextWrapped(left, W);
    const std::size_t bottom = wrapIndex(r0, H);
    const std::size_t top = nextWrapped(bottom, H);
    const unsigned char* texels[4] = {
        picture.pixels + gridIndex(bottom, left, W) * bytes, picture.pixels + gridIndex(bottom, right, W) * bytes,
        picture.pixels + gridIndex(top, left, W) * bytes, picture.pixels + gridIndex(top, right, W) * bytes};

    // Each channel sums the four texels in the same order. One or two
    // channels are grey (with alpha): the grey fills red, green and blue.
    // Without an alpha channel the colour is opaque.
    RGBA colour{};
    const std::size_t colourChannels = bytes >= 3 ? 3 : 1;
    for (std::size_t ch = 0; ch < colourChannels; ++ch) {
        double sum = 0.0;
        for (int n = 0; n < 4; ++n)
            sum += weights[n] * texels[n][ch];
        colour[ch] = static_cast<float>(sum * kInverse255);
    }
    if (colourChannels == 1)
        colour[1] = colour[2] = colour[0];
    if (picture.bitsPerPixel < 32) {
        colour[3] = 1.0f;
    } else {
        double sum = 0.0;
        for (int n = 0; n < 4; ++n)
            sum += weights[n] * texels[n][3];
        colour[3] = static_cast<float>(sum * kInverse255);
    }
    return colour;
}

double NyPlanet::groundSlope(double longitude, double latitude, double inverseCosineSquared,
                             SurfaceSamples* samples) const
{
    // A hole in the data beside the point leaves the slope unknown: flat, as
    // where there is no data at all (not a NaN that would spoil the colour).
    const auto measured = [](double slope) { return std::isnan(slope) ? 0.0 : slope; };
    // Metres per degree along the meridian. A degree along the parallel is
    // cos(latitude) of that, but never below 1e-6 m (at the poles): the east
    // gradient is the one a degree north long would give, stretched by
    // perDegreeNorth / perDegreeEast = min(1 / cos(latitude), perDegreeNorth / 1e-6).
    // Squared, that is the inverse cosine squared, capped; the slope needs
    // only the square, so no cosine and no division waits on the latitude.
    const double perDegreeNorth = radius * math::shortPi / 180.0;
    const double stretchCap = perDegreeNorth * 1e6;
    // A NaN (a cell on no direction at all) counts as the pole.
    const double eastStretchSquared =
        inverseCosineSquared < stretchCap * stretchCap ? inverseCosineSquared : stretchCap * stretchCap;
    const auto slopeOf = [&](double eastAsIfNorth, double north) {
        return measured(std::sqrt(eastAsIfNorth * eastAsIfNorth * eastStretchSquared + north * north));
    };
    for (const std::unique_ptr<TerrainArea>& area : areas) {
        if (!area || area->columns < 2 || area->rows < 2 || !(area->east() > area->west()) ||
            !(area->north() > area->south()) || !contains(*area, longitude, latitude))
            continue;
        const double dx = (area->east() - area->west()) / (area->columns - 1);
        const double dy = (area->north() - area->south()) / (area->rows - 1);
        // Differences within the bounds where the point is inside them; a
        // point beyond them (on a UTM grid's curved edge) takes them around itself.
        const double lon = area->onArea(longitude);
        double w = std::max(lon - dx, area->west()), e = std::min(lon + dx, area->east());
        double s = std::max(latitude - dy, area->south()), n = std::min(latitude + dy, area->north());
        if (!(e > w)) {
            w = lon - dx;
            e = lon + dx;
        }
        if (!(n > s)) {
            s = latitude - dy;
            n = latitude + dy;
        }
        const double gx =
            (areaHeight(*area, e, latitude) - areaHeight(*area, w, latitude)) / ((e - w) * perDegreeNorth);
        const double gy = (areaHeight(*area, lon, n) - areaHeight(*area, lon, s)) / ((n - s) * perDegreeNorth);
        return slopeOf(gx, gy);
    }
    const int W = heightfieldWidth;
    const int Hh = heightfieldHeight;
    if (!heightfieldSamples || W < 2 || Hh < 2)
        return 0.0;
    // Nearest samples of the global height picture, one apart each way.
    const std::size_t c = wrapIndex(roundHalfAway((longitude + 180.0) / 360.0 * W), W);
    // A picture of two rows has no row between two others: its north-south
    // difference is the one across its two rows.
    const auto r = static_cast<std::size_t>(
        std::clamp<long long>(roundHalfAway((latitude + 90.0) / 180.0 * Hh), 1, std::max(1, Hh - 2)));
    SurfaceSamples* kept = samples && samples->usableBy(this) ? samples : nullptr;
    if (const SurfaceSamples::Differences* d = kept ? kept->differencesAt(c, r) : nullptr)
        return slopeOf(d->east, d->north);
    const std::size_t below = r - 1;
    const std::size_t above = std::min(r + 1, static_cast<std::size_t>(Hh) - 1);
    const std::size_t east = nextWrapped(c, W);
    const std::size_t west = c == 0 ? static_cast<std::size_t>(W) - 1 : c - 1;
    const float* picture = heightfieldSamples.get();
    const auto S = [&](std::size_t column, std::size_t row) {
        return static_cast<double>(picture[gridIndex(row, column, W)]);
    };
    // Metres per sample step, worked out while the samples are fetched: the
    // differences are then scaled by a multiplication.
    const double perEastStep = 1.0 / (2.0 * 360.0 / W * perDegreeNorth);
    const double perNorthStep = 1.0 / (static_cast<double>(above - below) * 180.0 / Hh * perDegreeNorth);
    const double eastAsIfNorth = (S(east, r) - S(west, r)) * perEastStep;
    const double north = (S(c, above) - S(c, below)) * perNorthStep;
    if (kept)
        kept->keepDifferences(c, r, eastAsIfNorth, north);
    return slopeOf(eastAsIfNorth, north);
}

void NyPlanet::coverWithSnowAndRock(RGBA& colour, double height, CellPlace& place, SurfaceSamples* samples) const
{
    // The longitude is wanted only above the snow line.
    const double latitude = place.latitude();
    // The permanent snow line: about 5 500 m in the tropics and subtropics,
    // 2 600 m at the latitude of the Alps (as the smoothed relief has them),
    // down to sea level in the polar regions.
    const double a = std::fabs(latitude);
    const double snowLine = a < 30.0 ? 5500.0
        : a < 46.0                   ? 5500.0 - (a - 30.0) * (2900.0 / 16.0)
                                     : std::max(0.0, 2600.0 - (a - 46.0) * (2600.0 / 26.0));
    // Bare rock begins some 500 m below it, where nothing grows any more.
    const double rockLine = snowLine - 500.0;
    if (height <= rockLine - 300.0)
        return;
    const auto ramp = [](double t) { return smoothstep(std::clamp(t, 0.0, 1.0)); };
    // Multiplications by the inverse widths rather than divisions: the same
    // ramps up to rounding, without a division's wait in every vertex's chain.
    const double rock = ramp((height - (rockLine - 300.0)) * (1.0 / 600.0));
    // Snow does not hold on faces steeper than about 30 degrees (0.6): there
    // the rock shows through, grey. Up to the snow line there is no snow
    // whatever the slope (the slope is a number, so 0 × (1 − steep) is 0),
    // and the slope, with the longitude it needs, is not looked up.
    double snow = 0.0;
    if (height > snowLine) {
        const double slope = groundSlope(place.longitude(), latitude, place.inverseCosineSquared(), samples);
        const double steep = ramp((slope - 0.3) * (1.0 / 0.3));
        snow = ramp((height - snowLine) * (1.0 / 500.0)) * (1.0 - steep);
    }
    static constexpr float kRock[3] = {0.47f, 0.45f, 0.43f};
    static constexpr float kSnow[3] = {0.96f, 0.97f, 0.99f};
    for (std::size_t ch = 0; ch < 3; ++ch) {
        const double ground = colour[ch] + (kRock[ch] - colour[ch]) * rock;
        colour[ch] = static_cast<float>(ground + (kSnow[ch] - ground) * snow);
    }
}

RGBA NyPlanet::cellColour(double height, std::int32_t i, std::int32_t j, std::int32_t k) const
{
    CellPlace place(i, j, k);
    return colourAt(height, place, hasWater, nullptr);
}

RGBA NyPlanet::groundColour(double height, std::int32_t i, std::int32_t j, std::int32_t k) const
{
    CellPlace place(i, j, k);
    return colourAt(height, place, false, nullptr);
}

RGBA NyPlanet::colourAt(double height, CellPlace& place, bool withSea, SurfaceSamples* samples) const
{
    // Heights relative to the relief scale; a body without relief is all at
    // its reference level rather than 0/0.
    const float r = height == 0.0 ? 0.0f : static_cast<float>(height / (2.0 * reliefHeight));

    // Sea: darker with depth, black from twice the relief height down.
    if ((r <= 0.0f && withSea) || type == SeaLayer) {
        const float depth = std::max(r + 1.0f, 0.0f);
        return {depth * waterColour[0], depth * waterColour[1], depth * waterColour[2], 1.0f};
    }

    RGBA colour{};
    const CImage* sampled = nullptr;

    if (!areas.empty()) {
        const double longitude = place.longitude();
        const double latitude = place.latitude();
        for (const std::unique_ptr<TerrainArea>& area : areas) {
            if (!area || !area->picture || !area->picture->pixels || area->picture->width <= 0 ||
                area->picture->height <= 0 || !(area->east() > area->west()) || !(area->north() > area->south()) ||
                !contains(*area, longitude, latitude))
                continue;
            const CImage& picture = *area->picture;
            double column =
                (area->onArea(longitude) - area->west()) * (picture.width - 1) / (area->east() - area->west());
            double row = (latitude - area->south()) * (picture.height - 1) / (area->north() - area->south());
            if (area->isUTM) {
                // The picture covers the grid, which is no longitude/latitude
                // rectangle: the point's place in the grid is its place in the picture.
                double u = 0.0, v = 0.0;
                if (area->columns < 2 || area->rows < 2 || !area->gridPosition(longitude, latitude, u, v) ||
                    !(u >= 0.0 && v >= 0.0 && u <= area->columns - 1 && v <= area->rows - 1))
                    continue;
                column = u * (picture.width - 1) / (area->columns - 1);
                row = v * (picture.height - 1) / (area->rows - 1);
            }
            colour = samplePicture(picture, column, row);
            sampled = &picture;
            break;
        }
    }
    if (!sampled && colourImage && colourImage->pixels && colourImage->width > 0 && colourImage->height > 0) {
        const double column = place.globeColumn(colourImage->width);
        const double row = place.globeRow(colourImage->height);
        colour = samplePicture(*colourImage, column, row);
        sampled = colourImage.get();
    }

    if (!sampled) {
        switch (type) {
        case Earth:
            if (r > 0.3f) {
                colour = {r + 0.5f, r + 0.5f, r + 0.5f, 1.0f};
            } else if (r > 0.2f) {
                const float b = r + 0.75f;
                colour = {b, 0.8f * b, 0.5f * b, 1.0f};
            } else if (r > 0.0f) {
                const float b = r + 0.6f;
                colour = {b, 0.6f * b, 0.0f, 1.0f};
            } else {
                const float b = r + 1.0f;
                colour = {b, 0.8f * b, 0.6f * b, 1.0f};
            }
            break;
        case Moon:
            colour = {(r + 1.0f) / 2.0f, (r + 1.0f) / 2.0f, (r + 1.0f) / 2.0f, 1.0f};
            break;
        case Mars:
            colour = {0.5f * r + 0.75f, 0.4f * (r + 1.0f), 0.4f * r + 0.2f, 1.0f};
            break;
        case Clouds:
            // A cloud layer always names its picture; without one it shows nothing.
            colour = {1.0f, 1.0f, 1.0f, 0.0f};
            break;
        default:
            colour = {1.0f, 0.5f * r + 0.8f, 0.3f, 1.0f};
            break;
        }
    } else if (type == Clouds && sampled->bitsPerPixel < 32) {
        // A cloud picture without alpha is a brightness map: bright means cloud.
        colour = {1.0f, 1.0f, 1.0f, colour[0]};
    }

    if (type == Earth && height > 0.0)
        coverWithSnowAndRock(colour, height, place, samples);

    // A little height-dependent noise keeps flat colour bands from showing.
    const double e = (remainderBy16(std::trunc(height)) - 8.0) / 256.0;
    for (std::size_t ch = 0; ch < 3; ++ch)
        colour[ch] = static_cast<float>(std::clamp(colour[ch] + e, 0.0, 0.9999));
    return colour;
}
