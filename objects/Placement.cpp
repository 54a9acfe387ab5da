#include "objects/Placement.h"

#include "objects/NyHouse.h"
#include "objects/NyPlant.h"
#include "objects/NyStaticObject.h"
#include "scene/Random.h"
#include "support/CImage.h"
#include "support/MathConstants.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace placement {

namespace {

// Houses need nearly flat ground: height range over patch radius.
constexpr double kMaxHouseSlope = 0.15;
// Where the ring picture is this transparent, asteroids thin out to nothing.
constexpr double kMinRingOpacity = 0.6;

double smoothstep(double f)
{
    return f * f * (3.0 - 2.0 * f);
}

int wrap(int i, int n)
{
    const int r = i % n;
    return r < 0 ? r + n : r;
}

// The seed of a patch: the same patch always draws the same numbers. A seed
// that is not a finite number (a broken height) is taken as 0 instead of
// letting the conversion run wild.
unsigned patchSeed(double maxHeight, float t)
{
    const double s = (maxHeight + 127.0) * t;
    if (!std::isfinite(s) || std::fabs(s) >= 9.0e18)
        return 0;
    return static_cast<unsigned>(static_cast<long long>(s));
}

Vector3d halfFaceUnits(const Vector3i& cell, std::int32_t faceResolution)
{
    const double half = faceResolution / 2.0;
    return {cell.x / half, cell.y / half, cell.z / half};
}

} // namespace

bool PatchOccupancy::any() const
{
    for (int k = 0; k < kVertices; ++k)
        if (objects[k] != nullptr || values[k] != 0)
            return true;
    return false;
}

float stretchFactor(const PatchInput& patch)
{
    const Vector3i& centre = patch.cells[kCentre];
    if (!patch.ring)
        return static_cast<float>(halfFaceUnits(centre, patch.faceResolution).length());
    const RingSurface& ring = *patch.ring;
    const double u = double(centre.y) / patch.faceResolution + 0.5;
    const double r = (1.0 - u) * ring.innerRadius + u * ring.outerRadius;
    // A ring reaching down to its centre would stretch without bound there.
    if (!(r > 0.0))
        return 1.0f;
    return static_cast<float>(std::max(1.0, (ring.innerRadius + ring.outerRadius) / 2.0 / r));
}

bool onSettlementGrid(const Vector3d& c, std::int32_t spacing)
{
    if (spacing < 1)
        return false;
    // Longitude in thousandths of a turn and latitude in thousandths of a half
    // turn from the south pole; with the constants the placement always used,
    // so settlements stay where they were.
    const long long a = static_cast<long long>((std::atan2(c.x, c.z) + math::shortPi) * 159.15494309189498);
    const long long b = static_cast<long long>(
        (1.0 - std::atan2(std::sqrt(c.x * c.x + c.z * c.z), c.y) * 0.31830988618378997) * 1000.0);
    return a % spacing == 0 && b % spacing == 0;
}

float plantSuitability(float red, float green, float blue)
{
    // Green within 10 % of both red and blue: grey rock, snow, sand-free
    // darkness; nothing grows there.
    if (green > 0.9f * red && green < 1.1f * red && green > 0.9f * blue && green < 1.1f * blue)
        return 0.0f;
    if (green > red && green > blue)
        return 1.0f;
    if (green > 0.5f * red && green > blue)
        return 0.25f;
    return 0.0f;
}

double ringAlpha(const CImage& image, const Vector3i& cell, std::int32_t faceResolution, std::int32_t heightfieldSize)
{
    const int e = static_cast<int>(image.bitsPerPixel / 8);
    if (!image.pixels || image.width <= 0 || image.height <= 0 || e <= 0)
        return 255.0;
    const int W = image.width;
    const int H = image.height;
    auto frac = [](double v) { return v - std::floor(v); };
    const double x = frac((double(cell.x) / faceResolution + 0.5) * heightfieldSize) * W - 0.5;
    const double y = frac((double(cell.y) / faceResolution + 0.5) * heightfieldSize) * H - 0.5;
    const int xi = static_cast<int>(x);
    const int yi = static_cast<int>(y);
    const double sx = smoothstep(x - xi);
    const double sy = smoothstep(y - yi);
    auto alpha = [&](int col, int row) {
        const std::size_t index = (std::size_t(wrap(row, H)) * W + wrap(col, W)) * e + (e - 1);
        return double(image.pixels[index]);
    };
    return (1.0 - sx) * (1.0 - sy) * alpha(xi, yi) + sx * (1.0 - sy) * alpha(xi + 1, yi) +
        (1.0 - sx) * sy * alpha(xi, yi + 1) + sx * sy * alpha(xi + 1, yi + 1);
}

NyStaticObject* chooseKind(const PatchInput& patch, float slope, bool settlement)
{
    const int levelsAbove = patch.level - kPatchLevelBits;
    const double centreHeight = patch.heights[kCentre];
    for (NyStaticObject* kind : patch.kinds) {
        if (!kind)
            continue;
        if (levelsAbove < kind->minLevel || levelsAbove > kind->maxLevel)
            continue;
        if (!(kind->minAltitude < centreHeight && centreHeight < kind->maxAltitude))
            continue;
        if (dynamic_cast<const NyHouse*>(kind) && !(slope < kMaxHouseSlope && settlement))
            continue;
        return kind;
    }
    return nullptr;
}

PatchOccupancy placeObjects(const PatchInput& patch)
{
    PatchOccupancy out;
    if (!patch.cells || !patch.heights || !patch.colours || patch.faceResolution <= 0)
        return out;

    const float t = stretchFactor(patch);
    // The patch's numbers are those of the C library generator seeded with the
    // patch's seed, drawn from a state of the patch's own, made at the first
    // draw: seeding costs as much as building a dozen vertices, and many
    // patches draw nothing (no kind fits them, or their vertices are taken).
    const unsigned seed = patchSeed(patch.maxHeight, t);
    std::optional<SeededRandom15> draws;

    const bool settlement = !patch.ring && patch.settlementSpacing >= 1 &&
        onSettlementGrid(halfFaceUnits(patch.cells[kCentre], patch.faceResolution), patch.settlementSpacing);
    const float slope = static_cast<float>((patch.maxHeight - patch.minHeight) / patch.boundingRadius);
    NyStaticObject* const kind = chooseKind(patch, slope, settlement);

    // The space an instance keeps free, in vertices of its own patch, and how
    // much of it each finer level gives back.
    const std::int32_t block = kind ? 1 + static_cast<std::int32_t>(0.71 * kind->width) : 0;
    const double decayExact = std::ldexp(1.0, patch.level) / (float(1 << kPatchLevelBits) * t);
    const std::int32_t decay = decayExact < 2.0e9 ? static_cast<std::int32_t>(decayExact) : 2000000000;
    const bool plantOnPlanet = kind && !patch.ring && dynamic_cast<const NyPlant*>(kind);

    auto parentObject = [&](int z) { return patch.parentObjects ? patch.parentObjects[z] : nullptr; };
    auto parentValue = [&](int z) { return patch.parentValues ? patch.parentValues[z] : 0; };

    // How well vertex k suits the kind: asked only where a draw is made.
    const auto suitabilityAt = [&](int k) -> float {
        const float* colour = patch.colours + 4 * k;
        if (patch.ring) {
            const double alpha = patch.ring->image
                ? ringAlpha(*patch.ring->image, patch.cells[k], patch.faceResolution, patch.heightfieldSize)
                : 255.0;
            return alpha / 255.0 * colour[3] < kMinRingOpacity ? 0.0f : 1.0f;
        }
        return plantOnPlanet ? plantSuitability(colour[0], colour[1], colour[2]) : 1.0f;
    };

    for (int i = 0; i < kSide; ++i) {
        for (int j = 0; j < kSide; ++j) {
            const int k = i * kSide + j;
            const double h = patch.heights[k];

            const int X = 4 * (patch.quadrant % 2) + j / 2;
            const int Y = 4 * (patch.quadrant / 2) + i / 2;
            const int Z = Y * kSide + X;

            bool tryPlace = false;
            if (i % 2 == 0 && j % 2 == 0) {
                if (parentObject(Z) != nullptr || parentValue(Z) > 0) {
                    out.objects[k] = patch.emptyObject;
                    out.values[k] = parentValue(Z);
                } else {
                    tryPlace = true;
                }
            } else {
                std::int32_t around = parentValue(Z);
                if (j % 2 == 1)
                    around = std::max(around, parentValue(Z + 1));
                if (i % 2 == 1)
                    around = std::max(around, parentValue(Z + kSide));
                if (i % 2 == 1 && j % 2 == 1)
                    around = std::max(around, parentValue(Z + kSide + 1));
                const std::int64_t remaining = std::int64_t(around) + block - decay;
                if (remaining > 0)
                    out.values[k] = static_cast<std::int32_t>(remaining);
                else
                    tryPlace = true;
            }

            // The generator is only asked where the height fits, so the draws
            // of a patch depend on its heights as well as its seed.
            if (tryPlace && kind && kind->minAltitude < h && h < kind->maxAltitude) {
                const int p = static_cast<int>(suitabilityAt(k) * kind->density * 255);
                if (!draws)
                    draws.emplace(seed);
                const int r = draws->next() & 255;
                if (r > 255 - p) {
                    out.objects[k] = kind;
                    if (kind->blocksSpace)
                        out.values[k] = block;
                }
            }
        }
    }
    return out;
}

std::array<double, 16> uprightFrame(const Vector3i& cornerCell)
{
    Vector3d n = Vector3d(cornerCell.x, cornerCell.y, cornerCell.z).normalized();
    if (n.lengthSquared() == 0.0)
        n = Vector3d(0.0, 1.0, 0.0);
    const Vector3d a = std::fabs(n.y) >= 0.7 ? Vector3d(1.0, 0.0, 0.0) : Vector3d(0.0, 1.0, 0.0);
    const Vector3d side = a.cross(n);
    const Vector3d X = side.normalized();
    const Vector3d Z = -(side.cross(n)).normalized();
    return {X.x, X.y, X.z, 0.0, n.x, n.y, n.z, 0.0, Z.x, Z.y, Z.z, 0.0, 0.0, 0.0, 0.0, 1.0};
}

} // namespace placement
