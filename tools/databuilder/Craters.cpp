/*
 * Builds a global height picture for a cratered body in three passes over a grid of heights
 * indexed from the bottom row. The first pass lays down multi-octave value noise sampled on the
 * unit sphere. The second sinks maria found from the block-averaged darkness of a colour map, when
 * one is given. The third adds the profile of every crater within four radii of its centre.
 * Craters come from a seeded splitmix64 stream and the noise from integer hashes, so equal inputs
 * give equal bytes. The heights are then scaled by the relief height into grey centred on 128 and
 * flipped so the top row comes first.
 */
#include "tools/databuilder/Craters.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

// A small, fully specified generator (splitmix64): the crater population must
// not depend on the C library's generator or its state.
class Mix64 {
public:
    explicit Mix64(std::uint64_t seed)
        : state(seed)
    {
    }
    std::uint64_t next()
    {
        // Each call advances the state by a fixed step and scrambles the new state, so the
        // sequence depends only on the seed and on how many draws came before.
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1), 53 bits.
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

private:
    std::uint64_t state;
};

// Mixes the three integer coordinates and the seed into 32 bits; negative coordinates go through
// the unsigned cast, so every integer lattice point gets its own value.
std::uint32_t hash3(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t seed)
{
    std::uint32_t h = seed ^ (static_cast<std::uint32_t>(x) * 0x8DA6B343u) ^
        (static_cast<std::uint32_t>(y) * 0xD8163841u) ^ (static_cast<std::uint32_t>(z) * 0xCB1AB31Fu);
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    h *= 0x27D4EB2Du;
    h ^= h >> 16;
    return h;
}

double lattice(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t seed)
{
    // The low 16 bits, 0 ... 65535, map onto -1 ... 1: 0 gives -1 and 65535 gives exactly 1.
    return static_cast<double>(hash3(x, y, z, seed) & 0xFFFFu) / 32767.5 - 1.0;
}

double fade(double t)
{
    // Smoothstep: 0 at 0, 0.5 at 0.5, 1 at 1, with zero slope at both ends so the noise has no
    // creases along cell borders.
    return t * t * (3.0 - 2.0 * t);
}

double valueNoise(double x, double y, double z, std::uint32_t seed)
{
    // floor rather than truncation, so -0.5 falls in cell -1 and the fractions u, v, w stay in 0
    // ... 1.
    const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy),
               iz = static_cast<std::int32_t>(fz);
    const double u = fade(x - fx), v = fade(y - fy), w = fade(z - fz);
    double corners[2][2][2];
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int c = 0; c < 2; ++c)
                corners[a][b][c] = lattice(ix + a, iy + b, iz + c, seed);
    const auto lerp = [](double p, double q, double t) { return p + (q - p) * t; };
    const double x00 = lerp(corners[0][0][0], corners[1][0][0], u), x10 = lerp(corners[0][1][0], corners[1][1][0], u);
    const double x01 = lerp(corners[0][0][1], corners[1][0][1], u), x11 = lerp(corners[0][1][1], corners[1][1][1], u);
    // Trilinear blend along x, then y, then z with faded weights; the result never leaves the
    // range of the corners, -1 ... 1.
    return lerp(lerp(x00, x10, v), lerp(x01, x11, v), w);
}

// Depth from rim crest to floor: a fifth of the diameter for simple bowls,
// growing much more slowly for the wide, flat-floored basins.
double craterDepth(double radius)
{
    constexpr double kSimpleLimit = 7500.0;
    // Both branches give 3000 m at the limit, so depth is continuous; at a radius of 75000 m the
    // depth is 3000 × 10^0.12, about 3955 m, instead of 30000.
    if (radius <= kSimpleLimit)
        return 0.4 * radius;
    return 0.4 * kSimpleLimit * std::pow(radius / kSimpleLimit, 0.12);
}

// Brightness of the colour map averaged over blocks, so maria are found by
// their broad darkness and not by every dark crater floor.
struct BrightnessGrid {
    int width = 0, height = 0;
    std::vector<double> values; // top row first, 0 ... 1

    double at(double longitude, double latitude) const
    {
        // Sample centres sit half a cell in: longitude -180 gives x = -0.5, which blends the last
        // and first columns half and half.
        const double x = (longitude + 180.0) / 360.0 * width - 0.5;
        const double y = (90.0 - latitude) / 180.0 * height - 0.5;
        const double fx = std::floor(x), fy = std::floor(y);
        const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
        const double tx = x - fx, ty = y - fy;
        const auto v = [&](int c, int r) {
            // Columns wrap across the date line (the double modulo keeps negative indices
            // positive); rows clamp at the poles.
            c = ((c % width) + width) % width;
            r = std::clamp(r, 0, height - 1);
            return values[std::size_t(r) * width + c];
        };
        return (1 - tx) * (1 - ty) * v(x0, y0) + tx * (1 - ty) * v(x0 + 1, y0) + (1 - tx) * ty * v(x0, y0 + 1) +
            tx * ty * v(x0 + 1, y0 + 1);
    }
};

BrightnessGrid blockBrightness(const Picture& picture, int width, int height)
{
    BrightnessGrid grid;
    grid.width = width;
    grid.height = height;
    grid.values.assign(std::size_t(width) * height, 0.0);
    for (int r = 0; r < height; ++r) {
        // Integer division splits the picture rows evenly over grid rows; the max keeps at least
        // one pixel per block when the grid is finer than the picture.
        const int y0 = r * picture.height / height, y1 = std::max(y0 + 1, (r + 1) * picture.height / height);
        for (int c = 0; c < width; ++c) {
            const int x0 = c * picture.width / width, x1 = std::max(x0 + 1, (c + 1) * picture.width / width);
            double sum = 0.0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const std::uint8_t* p = picture.at(x, y);
                    // Colour pictures use the plain mean of red, green and blue; others use their
                    // first channel.
                    sum += picture.channels >= 3 ? (p[0] + p[1] + p[2]) / 3.0 : p[0];
                }
            // Dividing by the pixel count and by 255 keeps every value in 0 ... 1.
            grid.values[std::size_t(r) * width + c] = sum / ((y1 - y0) * (x1 - x0) * 255.0);
        }
    }
    return grid;
}

} // namespace

std::vector<Crater> makeCraters(const CraterPopulation& population)
{
    std::vector<Crater> craters;
    // The negated comparisons also reject NaN; any invalid parameter gives no craters at all.
    if (population.count <= 0 || !(population.minRadius > 0.0) || !(population.maxRadius >= population.minRadius) ||
        !(population.slope > 0.0))
        return craters;
    craters.reserve(std::size_t(population.count));
    // Each crater draws three numbers in a fixed order, so reordering these draws changes the
    // whole population for the same seed.
    Mix64 random(population.seed);
    // Inverse of the truncated power law's cumulative distribution.
    const double tail = std::pow(population.minRadius / population.maxRadius, population.slope);
    for (int n = 0; n < population.count; ++n) {
        Crater crater;
        crater.longitude = random.unit() * 360.0 - 180.0;
        // Uniform in the sine of latitude spreads centres evenly by area instead of crowding them
        // at the poles.
        crater.latitude = std::asin(random.unit() * 2.0 - 1.0) / kDegree;
        const double u = random.unit();
        // u = 0 gives minRadius and u near 1 gives maxRadius. With minRadius 1000, maxRadius
        // 100000 and slope 2, tail is 1e-4, and u = 0.75 gives about 2000 m: a quarter of the
        // craters are larger than twice the smallest.
        crater.radius = population.minRadius * std::pow(1.0 - u * (1.0 - tail), -1.0 / population.slope);
        craters.push_back(crater);
    }
    return craters;
}

double craterProfile(double distance, double radius, double weathering)
{
    // Also rejects NaN; a crater without a size leaves the ground unchanged.
    if (!(radius > 0.0))
        return 0.0;
    const double w = std::clamp(weathering, 0.0, 1.0);
    const double r = std::fabs(distance) / radius;
    if (r >= 4.0)
        return 0.0;
    // Weathering takes up to 70% off the bowl depth and up to 80% off the rim height.
    const double depth = craterDepth(radius) * (1.0 - 0.7 * w);
    const double rim = 0.2 * craterDepth(radius) * (1.0 - 0.8 * w);
    if (r >= 1.0) {
        // Ejecta: thinning with the cube of the distance, down to nothing at four radii.
        constexpr double kEnd = 1.0 / 64.0;
        // Equals rim at r = 1, where it meets the bowl's edge, and reaches 0 at r = 4, where it
        // meets the cutoff above.
        return rim * (1.0 / (r * r * r) - kEnd) / (1.0 - kEnd);
    }
    // Wide craters have flat floors (filled by slumping and melt); small ones
    // are plain bowls. Weathering fills the floor too.
    const double flat = std::clamp((radius - 7500.0) / 60000.0, 0.0, 0.5) + 0.3 * w;
    // Inside flat the floor is level at rim - depth; from there the wall rises as a parabola to
    // rim at r = 1. For a fresh crater of radius 1000: depth 400, rim 80, flat 0, so the centre
    // lies at -320 m and r = 0.5 at -220 m.
    const double s = std::max(0.0, (r - flat) / (1.0 - flat));
    return rim - depth + depth * s * s;
}

double sphereFractal(double x, double y, double z, int octaves, double baseFrequency, std::uint32_t seed)
{
    double sum = 0.0, amplitude = 0.5, frequency = baseFrequency, total = 0.0;
    for (int octave = 0; octave < octaves; ++octave) {
        // Each octave hashes with its own seed, so the octaves do not repeat one another's
        // pattern.
        sum += amplitude * valueNoise(x * frequency, y * frequency, z * frequency, seed + 7919u * octave);
        total += amplitude;
        amplitude *= 0.5;
        frequency *= 2.0;
    }
    // Dividing by the summed amplitudes makes the result a weighted mean of noise values, so it
    // stays in -1 ... 1 for any octave count; zero octaves give 0.
    return total > 0.0 ? sum / total : 0.0;
}

Picture makeCraterHeightPicture(const CraterWorld& world, int width, int height)
{
    Picture picture(width, height, 1);
    // Invalid sizes or scales return the picture as constructed, with no heights written into it.
    if (width <= 0 || height <= 0 || !(world.bodyRadius > 0.0) || !(world.reliefHeight > 0.0))
        return picture;

    // Positions of the samples: column c and the row counted from the bottom.
    std::vector<double> sinLon(width), cosLon(width), sinLat(height), cosLat(height);
    for (int c = 0; c < width; ++c) {
        // The trigonometry is computed once per column and once per row, and the crater pass
        // reuses it for every sample it visits.
        const double longitude = (-180.0 + c * 360.0 / width) * kDegree;
        sinLon[c] = std::sin(longitude);
        cosLon[c] = std::cos(longitude);
    }
    for (int r = 0; r < height; ++r) {
        // Row 0 is the south pole; the last row is one step short of the north pole.
        const double latitude = (-90.0 + r * 180.0 / height) * kDegree;
        sinLat[r] = std::sin(latitude);
        cosLat[r] = std::cos(latitude);
    }

    // Heights indexed by the row from the bottom. Unit vectors as the engine
    // puts them: north +Y, longitude 0 towards +Z, +90 towards +X.
    std::vector<double> heights(std::size_t(width) * height, 0.0);
    BrightnessGrid maria;
    // Maria are sought only with a non-empty colour map and a positive depth; otherwise the grid
    // stays empty and the check below skips them.
    if (world.colourMap && world.colourMap->width > 0 && world.colourMap->height > 0 && world.mariaDepth > 0.0)
        maria = blockBrightness(*world.colourMap, 128, 64);
    for (int r = 0; r < height; ++r) {
        const double latitude = -90.0 + r * 180.0 / height;
        for (int c = 0; c < width; ++c) {
            double h = 0.0;
            if (world.fractalAmplitude > 0.0) {
                // Sampling the fractal on the unit sphere, not in longitude and latitude, keeps it
                // seamless across the date line and unpinched at the poles.
                const double x = cosLat[r] * sinLon[c], y = sinLat[r], z = cosLat[r] * cosLon[c];
                h += world.fractalAmplitude * sphereFractal(x, y, z, 9, 2.0, world.fractalSeed);
            }
            if (!maria.values.empty()) {
                const double b = maria.at(-180.0 + c * 360.0 / width, latitude);
                // The sinking ramps over 0.12 of brightness: with mariaBrightness 0.3, b of 0.3 or
                // more sinks nothing, b = 0.24 gives t = 0.5 and half the depth, and b of 0.18 or
                // less gives the full depth.
                const double t = std::clamp((world.mariaBrightness - b) / 0.12, 0.0, 1.0);
                h -= world.mariaDepth * fade(t);
            }
            heights[std::size_t(r) * width + c] = h;
        }
    }

    for (const Crater& crater : makeCraters(world.craters)) {
        // The profile is zero from four radii on, so only samples within this angle need visiting;
        // a crater of radius 10000 m on a body of radius 1000000 m reaches 0.04 radians.
        const double reach = 4.0 * crater.radius / world.bodyRadius; // radians
        const double lat0 = crater.latitude * kDegree, lon0 = crater.longitude * kDegree;
        const double cx = std::cos(lat0) * std::sin(lon0), cy = std::sin(lat0), cz = std::cos(lat0) * std::cos(lon0);
        const double south = std::max(lat0 - reach, -kPi / 2), north = std::min(lat0 + reach, kPi / 2);
        const int r0 = std::max(0, static_cast<int>(std::floor((south / kDegree + 90.0) * height / 180.0)));
        const int r1 = std::min(height - 1, static_cast<int>(std::ceil((north / kDegree + 90.0) * height / 180.0)));
        const double widest = std::max(std::fabs(south), std::fabs(north));
        // A degree of longitude shrinks by cos(latitude), so the span widens to reach / cos at the
        // latitude farthest from the equator; near a pole the whole circle is taken.
        const double halfWidth = widest < kPi / 2 - 1e-6 ? reach / std::cos(widest) : 2.0 * kPi;
        int c0 = 0, c1 = width - 1;
        if (halfWidth < kPi) {
            c0 = static_cast<int>(std::floor(((lon0 - halfWidth) / kDegree + 180.0) * width / 360.0));
            c1 = static_cast<int>(std::ceil(((lon0 + halfWidth) / kDegree + 180.0) * width / 360.0));
            // Never visit a column twice: that would dig the crater twice.
            if (c1 - c0 + 1 >= width)
                c0 = 0, c1 = width - 1;
        }
        for (int r = r0; r <= r1; ++r) {
            for (int cc = c0; cc <= c1; ++cc) {
                // Columns past either edge wrap to the other side.
                const int c = ((cc % width) + width) % width;
                const double x = cosLat[r] * sinLon[c], y = sinLat[r], z = cosLat[r] * cosLon[c];
                // Great-circle angle from the dot product of the two unit vectors; the clamp keeps
                // rounding from pushing acos out of its domain.
                const double angle = std::acos(std::clamp(x * cx + y * cy + z * cz, -1.0, 1.0));
                if (angle >= reach)
                    continue;
                // Profiles add, so overlapping craters and the relief beneath them stack; angle ×
                // bodyRadius is the distance along the surface.
                heights[std::size_t(r) * width + c] +=
                    craterProfile(angle * world.bodyRadius, crater.radius, world.weathering);
            }
        }
    }

    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            // h = -reliefHeight gives 0, h = 0 gives 128, and h = +reliefHeight gives 256, which
            // the clamp below turns into 255.
            const double grey = std::round(128.0 * (1.0 + heights[std::size_t(r) * width + c] / world.reliefHeight));
            // Row r counts from the bottom and the picture from the top, hence the flip.
            picture.at(c, height - 1 - r)[0] = static_cast<std::uint8_t>(std::clamp(grey, 0.0, 255.0));
        }
    return picture;
}
