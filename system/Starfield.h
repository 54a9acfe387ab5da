#pragma once
// The background sky: a fixed field of white point stars on a large sphere
// around the eye. It turns with the camera but never moves with it, so the
// stars look infinitely far away whatever the camera's position.
//
// The field comes from the C library generator seeded with a fixed value, so
// the sky is the same on every run.
#include "scene/C3DObject.h"

#include <array>

class C3DCamera;

class Starfield : public C3DObject {
public:
    static constexpr int starCount = 10000;
    // Distance of every star from the eye, metres: well inside the far depth
    // range, with the depth test off anyway so any body drawn later covers it.
    static constexpr double sphereRadius = 100000.0;
    static constexpr unsigned seed = 123;

    // x, y, z of each star, tightly packed so the array goes to OpenGL as a
    // vertex array without copying.
    std::array<float, 3 * starCount> stars{};

    // Seeds the C library generator (so it disturbs whatever sequence was
    // running) and fills the stars.
    Starfield();

    // Draws the stars with the engine's starfieldAlpha (1 without an engine).
    void draw(C3DCamera* observer) override;
    // The same with a given opacity: 0 or less draws nothing. Blending is the
    // caller's: with it off, any positive alpha draws opaque white points.
    void drawWithAlpha(C3DCamera* observer, float alpha);
};
