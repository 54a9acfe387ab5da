#pragma once
// The six faces of a body's surface cube: where each face's centre cell lies and
// which two grid axes span it. The outward normal of a face is axis1 × axis2, so
// the vertex rows and columns of every root patch wind the same way seen from
// outside.
#include "scene/Vector3i.h"

#include <cstdint>

struct CubeFace {
    Vector3i centre; // centre cell of the face
    Vector3i axis1; // spans the whole face along the patch columns
    Vector3i axis2; // spans the whole face along the patch rows

    static constexpr int count = 6;

    // Face f (0 … 5) of a cube of side `faceResolution` cells centred on the body.
    // Faces outside 0 … 5 give an all-zero record.
    static constexpr CubeFace forFace(int f, std::int32_t faceResolution)
    {
        const std::int32_t F = faceResolution;
        const std::int32_t h = F / 2;
        switch (f) {
        case 0:
            return {{0, 0, h}, {F, 0, 0}, {0, F, 0}}; // +z
        case 1:
            return {{h, 0, 0}, {0, 0, -F}, {0, F, 0}}; // +x
        case 2:
            return {{0, 0, -h}, {-F, 0, 0}, {0, F, 0}}; // −z
        case 3:
            return {{-h, 0, 0}, {0, 0, F}, {0, F, 0}}; // −x
        case 4:
            return {{0, h, 0}, {0, 0, F}, {F, 0, 0}}; // +y
        case 5:
            return {{0, -h, 0}, {0, 0, -F}, {F, 0, 0}}; // −y
        default:
            return {};
        }
    }
};
