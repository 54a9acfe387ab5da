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
    static std::string rateLine(float fps, int currentQuality, int minQuality, double fogDistance);
    // cellUnderCamera: the planet's surface cell under the observer, read as a
    // direction from the planet's centre.
    static std::string planetLine(const std::string& name, double groundDistance, double heightAboveSea,
                                  const Vector3i& cellUnderCamera);
    static std::string objectLine(const std::string& name, double surfaceDistance);
    // playerParent: the name of the body the player is captured by, or null in free space.
    static std::string sunLine(double distanceFromOrigin, const std::string* playerParent);
    static std::string speedLine(double speed);
    static std::string triangleLine(int triangles, int lodMin, int markLevel);
    static std::string screenLine(int desktopWidth, int desktopHeight, int frameX, int frameY, int width,
                                  int height);
    static std::string stereoLine(double eyeSeparation, double screenDistance);
    static constexpr const char* helpHint = "Press 'H' for help.";

    // The blinking text colour for a wall-clock second (0 … 59): alternates
    // between (1, 0.5, 1) on even and (1, 0.5, 0) on odd seconds.
    static std::array<float, 3> textColour(int second);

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

    // Sets the blinking colour for the given wall-clock second and text size
    // 16, then, if shown, prints the lines at x = 10. The text is tinted with
    // the colour whatever texture mode the scene left behind.
    void draw(GLFont& font, int second, bool shown, bool stereoShown) const;
};
