#pragma once
// The heads-up lines printed over the scene: date and clock rate, frame rate
// and quality, the nearest body, the distance to the Sun, speed, triangles,
// the help hint, the window geometry and, in stereo, the eye set-up.
//
// Each line is formatted by a pure function of the values it shows, so the
// texts can be checked without a window or a GL context. The display keeps
// the last text of every line between frames: the date, rate and speed lines
// change only when the frame statistics say a second has passed, the others
// every pass.
#include "scene/Vector3d.h"
#include "scene/Vector3i.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class C3DBase;
class C3DCamera;
class GLFont;
class NyGameEngine;

class HeadsUpDisplay {
public:
    // Speed of light used for the fraction of c: 1 / 300 000 000 s/m.
    static constexpr double perSpeedOfLight = 3.3333333333333334e-9;

    struct Line {
        float y;
        std::string text;
    };

    // Geographic position of a direction from a body's centre: +y is north,
    // longitude 0 lies towards +z and grows towards +x. Degrees.
    struct LatitudeLongitude {
        double latitude;
        double longitude;
    };
    static LatitudeLongitude latitudeLongitude(const Vector3i& direction);

    // The quality name for a level; levels outside 0 … 5 take the nearest name.
    static const char* qualityName(int level);

    static std::string dateLine(double julianDate, double timeSpeedup);
    // The quality shown as it behaves: locked at the minimum or adapting above
    // it; the fog as it is: its distance, or off.
    static std::string rateLine(float fps, int currentQuality, int minQuality, bool qualityLocked, bool fogEnabled,
                                double fogDistance);
    // cellUnderCamera: the planet's surface cell under the observer, read as a
    // direction from the planet's centre.
    static std::string planetLine(const std::string& name, double groundDistance, double heightAboveSea,
                                  const Vector3i& cellUnderCamera);
    static std::string objectLine(const std::string& name, double surfaceDistance);
    // playerParent: the name of the body the player is captured by, or null in free space.
    static std::string sunLine(double distanceFromOrigin, const std::string* playerParent);
    static std::string speedLine(double speed);
    // A speed with its unit: metres per second up to a kilometre per second
    // (a stopped jet reads " 0.000 m/s", not nanometres), then as distances go.
    static std::string speedText(double speed);
    static std::string triangleLine(int triangles, int lodMin, int markLevel);
    static std::string screenLine(int desktopWidth, int desktopHeight, int frameX, int frameY, int width, int height);
    static std::string stereoLine(double eyeSeparation, double screenDistance);
    static constexpr const char* helpHint = "Press 'H' for help.";

    // One steady, light colour for the text; a dark outline keeps it readable
    // on bright sky, sea and desert alike.
    static constexpr std::array<float, 3> textColour = {1.0f, 0.93f, 0.6f};
    static constexpr std::array<float, 3> outlineColour = {0.0f, 0.0f, 0.0f};

    // The part of a viewport (x, y, width, height; y from the bottom) in which
    // the 800 × 600 text screen keeps its 4:3 shape: as high as the viewport
    // at its left edge, or as wide as it at its top, whichever fits.
    static std::array<int, 4> textBox(const std::array<int, 4>& viewport);

    // Attitude against the ground below (degrees), shown as a small horizon
    // and a heading line while a body is near.
    struct AttitudeShown {
        double pitch;
        double roll;
        double heading;
    };
    static std::string attitudeLine(const AttitudeShown& attitude);
    std::optional<AttitudeShown> attitude;

    // Line texts kept between frames; empty until first built.
    std::string date;
    std::string rate;
    std::string nearest;
    std::string sun;
    std::string speed;
    std::string triangles;
    std::string screen;
    std::string stereo;
    // A short-lived message, such as which file a capture wrote; empty when none.
    std::string notice;

    // Date, rate and speed, from the engine's clock, frame statistics and player.
    void rebuildSlowLines(const NyGameEngine& engine);
    // The nearest-body line: the planet form for a NyPlanet (a star is one),
    // the plain form for anything else. distance is nearest.distanceTo(camera).
    void setNearestLine(C3DBase& nearest, double distance, const C3DCamera& camera);
    // The distance of the camera from the Sun and whose orbit the player is in.
    void setSunLine(const C3DCamera& camera, const C3DBase* player);
    void setTriangleLine(int triangles, int lodMin, int markLevel);
    void setScreenLine(int desktopWidth, int desktopHeight, int frameX, int frameY, int width, int height);
    void setStereoLine(double eyeSeparation, double screenDistance);

    // What draw prints, top to bottom, with the y of each line on the
    // 800 × 600 text screen. The stereo line only in stereo.
    std::vector<Line> lines(bool stereoShown) const;

    // If shown, prints the lines at x = 10, text size 16, in the text colour
    // with a dark outline, into the 4:3 text box of the current viewport, and
    // the attitude indicator in the viewport's lower right corner. The text is
    // tinted with the colour whatever texture mode the scene left behind; the
    // viewport is given back.
    void draw(GLFont& font, bool shown, bool stereoShown) const;
};
