#pragma once
// The surface grid of a planetary ring: a flat annulus in its own XZ plane cut
// into angular segments, each segment one square grid of cells (i along the
// angle, j along the radius, both −F/2 … F/2 with F = faceResolution).
//
// Pure arithmetic, no OpenGL: the ring body asks it for its level-of-detail
// slots, and the tests check the grid without a context.
#include "scene/Vector3d.h"
#include "scene/Vector3i.h"

#include <cstdint>

class RingShape {
public:
    // Segments are kept within these bounds, whatever the ring's proportions.
    static constexpr std::int32_t minSegments = 4;
    static constexpr std::int32_t maxSegments = 128;
    // 2^26 cells per segment side keep every cell and patch sum inside 32 bits.
    static constexpr double maxFaceResolution = 67108864.0;

    double innerRadius = 0.0;
    double outerRadius = 0.0;
    std::int32_t segmentCount = minSegments;
    std::int32_t faceResolution = 1;
    double cellSize = 0.0;
    std::int32_t reliefLevel = 0;

    // The grid of a ring from inner to outer radius (outer > inner) with a
    // relief scale of `height` metres; `patchSize` cells per terrain patch side.
    static RingShape make(double inner, double outer, double height, int patchSize);

    // Where a point of ring space lies: its segment, its cell there (k = 0),
    // and its distance from the ring band (0 on the band itself).
    struct Place {
        std::int32_t segment = 0;
        Vector3i cell;
        double distance = 0.0;
    };
    Place locate(double x, double y, double z) const;

    // Angle in the ring plane of angular cell i of a segment, measured from +Z
    // towards +X, in −π … π.
    double angleOf(std::int32_t i, std::int32_t segment) const;
    // The point of cell (i, j) of a segment raised by `height` along the ring axis.
    Vector3d position(std::int32_t i, std::int32_t j, std::int32_t segment, double height) const;
    // The ring is lit as if it faced outward from its axis.
    Vector3d normal(std::int32_t i, std::int32_t segment) const;
};
