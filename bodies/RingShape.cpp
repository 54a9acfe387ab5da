/*
 * Builds a ring's segment grid from its radii and relief height and maps ring-space points to
 * cells and back. make fixes the grid sizes; the other methods read only those and the radii.
 */
#include "bodies/RingShape.h"

#include "bodies/LODObject.h"
#include "support/MathConstants.h"

#include <algorithm>
#include <cmath>

RingShape RingShape::make(double inner, double outer, double height, int patchSize)
{
    RingShape s;
    s.innerRadius = inner;
    s.outerRadius = outer;

    // Segments roughly as long as the ring is wide, measured on the middle circle.
    const double circumference = (inner + outer) * 0.5 * math::shortTwoPi;
    // Example: a middle circle of 1000 and a width of 10 give 100 segments; a width of 1 would
    // give 1000, clamped to 128.
    const double segments = std::clamp(circumference / (outer - inner), double(minSegments), double(maxSegments));
    s.segmentCount = static_cast<std::int32_t>(segments);

    const double x = std::clamp(circumference / s.segmentCount, 1.0, maxFaceResolution);
    // With circumference 1000 and 100 segments, x is 10; if log2Floor(10) is 3, faceResolution is
    // 8 and cellSize 1000 / 800 = 1.25.
    s.faceResolution = std::int32_t(1) << log2Floor(static_cast<std::int64_t>(x));
    s.cellSize = circumference / (double(s.faceResolution) * s.segmentCount);

    // Relief below 1 m counts as none.
    const std::uint64_t wholeHeight = height >= 1.0 ? static_cast<std::uint64_t>(std::fmin(height, 1e18)) : 0;
    s.reliefLevel = log2Floor(static_cast<std::int64_t>(wholeHeight)) + log2Floor(patchSize) + 1;
    return s;
}

RingShape::Place RingShape::locate(double x, double y, double z) const
{
    Place p;
    const std::int64_t F = faceResolution;
    const double f = (std::atan2(x, z) + math::shortPi) * segmentCount * 0.15915494309189498;
    const double whole = std::trunc(f);
    // atan2 reaches +π on the −Z axis, where f equals the segment count.
    p.segment = static_cast<std::int32_t>(static_cast<std::int64_t>(whole) % segmentCount);
    if (p.segment < 0)
        p.segment += segmentCount;

    const double rho = std::sqrt(x * x + z * z);
    const double r = std::clamp((rho - innerRadius) / (outerRadius - innerRadius), 0.0, 1.0);
    // Shifted by F/2 (integer division): with F = 8, a fraction 0.3 gives 2.4 − 4 = −1.6,
    // truncated to cell −1.
    p.cell.x = static_cast<std::int32_t>(std::trunc((f - whole) * double(F) - double(F / 2)));
    // Clamping r puts a point inside or outside the band on its first or last row.
    p.cell.y = static_cast<std::int32_t>(std::trunc(double(F) * r - double(F / 2)));
    p.cell.z = 0;

    double excess = 0.0;
    if (rho < innerRadius)
        excess = innerRadius - rho;
    else if (rho > outerRadius)
        excess = rho - outerRadius;
    // Within the band's radii only the height above the plane counts; outside them, the radial
    // overshoot joins it.
    p.distance = std::sqrt(y * y + excess * excess);
    return p;
}

double RingShape::angleOf(std::int32_t i, std::int32_t segment) const
{
    const double F = faceResolution;
    const double half = double(faceResolution / 2);
    // Cell i = −F/2 lies at its segment's start; each segment spans an equal share of the full
    // turn from −π.
    return ((i + half) / F + segment) / segmentCount * math::shortTwoPi - math::shortPi;
}

Vector3d RingShape::position(std::int32_t i, std::int32_t j, std::int32_t segment, double height) const
{
    const double F = faceResolution;
    const double half = double(faceResolution / 2);
    const double R = innerRadius + (j + half) / F * (outerRadius - innerRadius);
    const double phi = angleOf(i, segment);
    // Written as a point on a sphere of radius R at the equator, so the ring
    // shares the planets' placement arithmetic.
    return {R * std::sin(math::shortHalfPi) * std::sin(phi), R * std::cos(math::shortHalfPi) + height,
            R * std::sin(math::shortHalfPi) * std::cos(phi)};
}

Vector3d RingShape::normal(std::int32_t i, std::int32_t segment) const
{
    const double phi = angleOf(i, segment);
    return {std::sin(phi), 0.0, std::cos(phi)};
}
