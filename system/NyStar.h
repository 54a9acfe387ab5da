#pragma once
// A star: a planet that shines. It keeps everything a planet has (terrain
// surface, atmosphere, orbit, spin) and adds an OpenGL light at its centre, a
// corona drawn as a camera-facing square with additive blending, and a surface
// whose colour runs from a cold to a hot colour with the terrain height.
//
// The corona picture is the star's own (CORONA TEXTURE) or, when it has none
// or it cannot be read, a round glow shared by every star: made with the first
// star and freed with the last.
#include "bodies/NyPlanet.h"
#include "scene/CDoubleQuaternion.h"
#include "scene/Vector3d.h"

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <string>

struct CImage;
class C3DCamera;
class QDomElement;
class QString;

// What a STAR element's CORONA and LIGHT children say, read without GL.
struct StarDescription {
    std::array<float, 3> hotColour{1.0f, 1.0f, 1.0f};
    std::array<float, 3> coldColour{1.0f, 1.0f, 0.3f};
    // Empty: the shared default corona.
    std::string coronaTexture;
    // GL_LIGHT0 + n, −1 for none; and its colour.
    std::int32_t light = -1;
    std::array<float, 3> lightColour{1.0f, 1.0f, 1.0f};
};

class NyStar : public NyPlanet {
public:
    // The star's corona picture: its own, or the shared defaultCoronaImage.
    SharedImage coronaTexture;
    // GL_LIGHT0 + n for the light this star drives, −1 for none.
    std::int32_t lightId = -1;
    std::array<float, 3> lightColour{1.0f, 1.0f, 1.0f};
    // Surface colours at the highest (+reliefHeight) and lowest (−reliefHeight) point.
    std::array<float, 3> hotColour{1.0f, 1.0f, 1.0f};
    std::array<float, 3> coldColour{1.0f, 1.0f, 0.3f};

    // Stars alive, and the corona picture they share.
    static int starCount;
    static SharedImage defaultCoronaImage;
    static constexpr int defaultCoronaSize = 256;

    // Needs a current GL context: the first star uploads the shared corona.
    NyStar();
    ~NyStar() override;

    // Slot 3: atmosphere and corona (not in the near pass), then the surface
    // when near enough and in view.
    void draw(C3DCamera* observer) override;
    // Slot 5: CORONA, then LIGHT, then everything a PLANET element has. The
    // colours are read first because building the surface asks cellColour.
    void readConfig(const QDomElement& element) override;
    // Slot 10: cold to hot with the elevation, dithered, each channel in 0 … 0.9999.
    RGBA cellColour(double height, std::int32_t i, std::int32_t j, std::int32_t k) const override;
    // A star has no sea to look through: its ground is its surface colour.
    RGBA groundColour(double height, std::int32_t i, std::int32_t j, std::int32_t k) const override
    {
        return cellColour(height, i, j, k);
    }
    // Its colours are its own, so a patch's cells are asked one by one
    // (NyPlanet's batch answers with the planet's colours).
    void cellSurfaces(const Vector3i* cells, int count, std::int32_t level, const double* baseHeights, bool ground,
                      double* heights, RGBA* colours) const override
    {
        TerrainSource::cellSurfaces(cells, count, level, baseHeights, ground, heights, colours);
    }

    // The first CORONA and the first LIGHT child of a STAR element.
    static StarDescription describeStar(const QDomElement& element);
    // LIGHT: COLOR children (last wins per component) and NUMBER 0 … 7. A null
    // element, a missing NUMBER or one outside 0 … 7 leaves the star unlit.
    static void describeLight(const QDomElement& element, StarDescription& star);
    void readLight(const QDomElement& element);
    // Makes `light` (GL_LIGHT0 … GL_LIGHT7) a point light of the given colour
    // without ambient part, at the origin of the current frame, and switches it on.
    void configureLight(GLenum light, float red, float green, float blue);
    // CORONA: COLOR_HOT, COLOR_COLD (per component, last wins) and TEXTURE.
    static void describeCorona(const QDomElement& element, StarDescription& star);
    void readCorona(const QDomElement& element);
    // Stores the colours and loads the corona picture; an empty name, or a
    // picture that cannot be read, gives the shared default.
    void setCorona(float hotRed, float hotGreen, float hotBlue, float coldRed, float coldGreen, float coldBlue,
                   const std::string& textureFile);
    // The corona square facing the observer; also puts the light at the
    // star's centre in the current frame.
    void drawCorona(C3DCamera* observer);
    // The one colour the whole surface is drawn in: the light's colour, or the
    // atmosphere's day colour for a star without a light.
    RGBA surfaceColour() const;
    // What the terrain asks for when it draws the star's patches.
    RGBA uniformSurfaceColour() const override { return surfaceColour(); }

    // Pure parts, usable without a star or a GL context.

    // Value of the default corona at a distance (texels) from its centre:
    // opaque to about 32 texels, fading linearly to 0 at 127.5.
    static unsigned char defaultCoronaValue(double distance);
    // The texel in column i, row j of the 256 × 256 default corona.
    static unsigned char defaultCoronaTexel(int i, int j);
    // The light a NUMBER text selects: GL_LIGHT0 + n for a decimal n in 0 … 7
    // (text that is no number counts as 0), −1 for anything else.
    static std::int32_t lightFromNumber(const QString& text);
    // cellColour's rule for a relief height H and the two colours.
    static RGBA surfaceColourAt(double elevation, double reliefHeight, const std::array<float, 3>& cold,
                                const std::array<float, 3>& hot);
    // Corona opacity for an observer at `distance` from the centre: 0 inside
    // the atmosphere, full 10 atmosphere thicknesses above it. Without an
    // atmosphere thickness it is full anywhere outside the radius.
    static float coronaAlpha(double distance, double radius, double atmosphereRange);
    // Half-diagonals of the corona square in the star's frame: `right` and
    // `up` for an observer in direction D (unit, star frame) and the star's
    // orientation; the corners are ±right ± up.
    struct CoronaAxes {
        Vector3d right;
        Vector3d up;
    };
    static CoronaAxes coronaAxes(const Vector3d& D, const CDoubleQuaternion& orientation, double radius);

private:
    static void createDefaultCorona();
};
