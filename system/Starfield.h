#pragma once
// The background sky: a fixed field of white point stars on a large sphere
// around the eye. It turns with the camera but never moves with it, so the
// stars look infinitely far away whatever the camera's position.
//
// The field comes from the C library generator seeded with a fixed value, so
// the sky is the same on every run. A world that names a star catalogue gets
// the real sky instead: every star at its direction, brighter and larger the
// smaller its magnitude.
#include "scene/C3DObject.h"

#include <array>
#include <string>
#include <vector>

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
    // The same, then the stars of a catalogue in the text form of the Bright
    // Star Catalogue as xplanet ships it: one star per line, declination
    // (degrees), right ascension (hours), visual magnitude, then a quoted
    // name; '#' starts a comment. A file that cannot be read or holds no star
    // warns, naming the file and where it comes from, and leaves the random field.
    explicit Starfield(const std::string& cataloguePath);

    struct CatalogueStar {
        std::string name; // the catalogue's designation, e.g. "58Alp Ori"
        double declination = 0.0; // degrees
        double rightAscension = 0.0; // hours
        double magnitude = 0.0;
        Vector3d direction; // unit vector in the world frame
    };
    // The catalogue's stars, brightest first; empty for the random field.
    std::vector<CatalogueStar> catalogue;

    // Obliquity of the ecliptic, degrees: the Earth's AXIS_ANGLE in the demo
    // world. The world's ecliptic north is +Y and axial tilts turn about +X.
    static constexpr double obliquity = 23.44;
    // The world direction of a point of the sky given in equatorial
    // coordinates: the celestial pole lies along the Earth's tilted axis, the
    // vernal equinox along -X (on the line the tilt turns about), so the
    // solstices lie in the orbital plane.
    static Vector3d equatorialDirection(double declinationDegrees, double rightAscensionHours);
    // Parses catalogue lines into stars (directions filled in). Lines that do
    // not start with three numbers are passed over.
    static std::vector<CatalogueStar> parseCatalogue(const std::string& text);
    // Point size in pixels and opacity (0 ... 1) of a star of this magnitude.
    static float pointSize(double magnitude);
    static float brightness(double magnitude);

    // Draws the stars with the engine's starfieldAlpha (1 without an engine).
    void draw(C3DCamera* observer) override;
    // The same with a given opacity: 0 or less draws nothing. Blending is the
    // caller's: with it off, any positive alpha draws opaque white points.
    void drawWithAlpha(C3DCamera* observer, float alpha);

private:
    void drawCatalogue(float alpha);
    // Catalogue stars as vertex and colour arrays, grouped by point size.
    std::vector<float> catalogueVertices;
    std::vector<float> catalogueColours;
    std::vector<float> batchSizes;
    std::vector<int> batchStarts; // one more than batchSizes
    float colourAlpha = -1.0f; // the alpha catalogueColours were made for
};
