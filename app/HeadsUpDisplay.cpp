/*
 * Builds the text lines of the on-screen display and draws them outlined, together with a small
 * artificial horizon. Static formatters turn numbers into strings. The setters and
 * rebuildSlowLines store those strings in members, which can therefore be refreshed at different
 * rates. lines() stacks the stored strings at fixed heights, and draw() prints them inside a box
 * in the viewport's corner, then restores the viewport.
 */
#include "app/HeadsUpDisplay.h"

#include "app/NyGameEngine.h"
#include "bodies/NyPlanet.h"
#include "scene/C3DCamera.h"
#include "support/CalendarDate.h"
#include "support/Format.h"
#include "support/GLFont.h"
#include "support/GLState.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <numbers>
#include <utility>

namespace {

// printf into a string of whatever length the arguments need: body names come
// from the configuration and have no length limit.
[[gnu::format(printf, 1, 2)]] std::string printed(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    // The first call with a null buffer only measures; the copied va_list is needed because this
    // call consumes args.
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // A negative length from a format error leaves the text empty.
    std::string text(length > 0 ? std::size_t(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

constexpr double degreesPerRadian = 180.0 / std::numbers::pi;

} // namespace

HeadsUpDisplay::LatitudeLongitude HeadsUpDisplay::latitudeLongitude(const Vector3i& direction)
{
    const double x = direction.x;
    const double y = direction.y;
    const double z = direction.z;
    // Latitude is 90 minus the angle from +y: a direction along +y gives 90, and one in the x-z
    // plane gives 0.
    const double latitude = 90.0 - std::atan2(std::sqrt(x * x + z * z), y) * degreesPerRadian;
    // Longitude counts from +z towards +x, so (1, 0, 0) gives 90.
    const double longitude = std::atan2(x, z) * degreesPerRadian;
    return {std::clamp(latitude, -90.0, 90.0), std::clamp(longitude, -180.0, 180.0)};
}

const char* HeadsUpDisplay::qualityName(int level)
{
    const int last = int(NyGameEngine::qualityNames.size()) - 1;
    // Out-of-range levels are clamped to the first or the last name.
    return NyGameEngine::qualityNames[std::clamp(level, 0, last)];
}

std::string HeadsUpDisplay::dateLine(double julianDate, double timeSpeedup)
{
    return printed("Date: %s  (timeSpeedup  = %6.2f )", formatDate(fromJulian(julianDate)).c_str(), timeSpeedup);
}

std::string HeadsUpDisplay::rateLine(float fps, int currentQuality, int minQuality, bool qualityLocked, bool fogEnabled,
                                     double fogDistance)
{
    const std::string fog = fogEnabled ? formatDistance(fogDistance) + " fog view" : std::string("fog off");
    if (qualityLocked)
        return printed("%2.2f FPS, %s Quality (locked), %s", double(fps), qualityName(std::min(currentQuality, 5)),
                       fog.c_str());
    return printed("%2.2f FPS, %s Quality (minimum is %s Quality), %s", double(fps),
                   qualityName(std::min(currentQuality, 5)), qualityName(std::min(minQuality, 5)), fog.c_str());
}

std::string HeadsUpDisplay::planetLine(const std::string& name, double groundDistance, double heightAboveSea,
                                       const Vector3i& cellUnderCamera)
{
    const LatitudeLongitude at = latitudeLongitude(cellUnderCamera);
    return printed("nearest planet is %s: %s to ground, %s NN, NS[%3.2f] x WE[%3.2f]", name.c_str(),
                   formatDistance(groundDistance).c_str(), formatDistance(heightAboveSea).c_str(), at.latitude,
                   at.longitude);
}

std::string HeadsUpDisplay::objectLine(const std::string& name, double surfaceDistance)
{
    return printed("nearest object is %s: %s to surface", name.c_str(), formatDistance(surfaceDistance).c_str());
}

std::string HeadsUpDisplay::sunLine(double distanceFromOrigin, const std::string* playerParent)
{
    const std::string distance = formatDistance(distanceFromOrigin);
    if (playerParent)
        return printed("%s to Sun, Camera in orbit of %s", distance.c_str(), playerParent->c_str());
    return printed("%s to Sun, Camera in free space", distance.c_str());
}

std::string HeadsUpDisplay::speedText(double speed)
{
    if (std::fabs(speed) < 1000.0)
        return printed("%6.3f m/s", speed == 0.0 ? 0.0 : speed); // no "-0.000"
    return formatDistance(speed) + "/s";
}

std::string HeadsUpDisplay::speedLine(double speed)
{
    return printed("Speed %s (%2.2f * c)", speedText(speed).c_str(), speed * perSpeedOfLight);
}

std::string HeadsUpDisplay::attitudeLine(const AttitudeShown& a)
{
    // Whole degrees; adding 0 turns a rounded -0 into 0.
    const double heading = std::round(a.heading) >= 360.0 ? 0.0 : std::round(a.heading) + 0.0;
    return printed("Heading %03.0f, pitch %+.0f, bank %+.0f degrees", heading, std::round(a.pitch) + 0.0,
                   std::round(a.roll) + 0.0);
}

std::array<int, 4> HeadsUpDisplay::textBox(const std::array<int, 4>& v)
{
    const int w = v[2];
    const int h = v[3];
    // A 1920x1080 view has 5760 >= 4320 and gets a 1440x1080 box; an 800x800 view gets 800x600 at
    // the top, 200 up from the bottom.
    if (w * 3 >= h * 4) // wider than 4:3: full height at the left
        return {v[0], v[1], h * 4 / 3, h};
    const int boxHeight = w * 3 / 4; // narrower: full width at the top
    return {v[0], v[1] + h - boxHeight, w, boxHeight};
}

std::string HeadsUpDisplay::triangleLine(int triangles, int lodMin, int markLevel)
{
    return printed("%10d Triangles, %2d LODmin, %2d lineLOD", triangles, lodMin, markLevel);
}

std::string HeadsUpDisplay::screenLine(int desktopWidth, int desktopHeight, int frameX, int frameY, int width,
                                       int height)
{
    return printed("Screensize %d x %d, Position of glframe (%d, %d) with size %d x %d", desktopWidth, desktopHeight,
                   frameX, frameY, width, height);
}

std::string HeadsUpDisplay::stereoLine(double eyeSeparation, double screenDistance)
{
    return printed("Eye separation: %fm, distance to screen: %fm", eyeSeparation, screenDistance);
}

void HeadsUpDisplay::rebuildSlowLines(const NyGameEngine& e)
{
    date = dateLine(e.julianDate, e.timeSpeedup);
    rate = rateLine(e.statistics.fps, e.currentQuality, e.minQuality, e.qualityLocked, e.fogEnabled, e.fogDistance);
    speed = speedLine(e.player ? e.player->speed : 0.0);
}

void HeadsUpDisplay::setNearestLine(C3DBase& body, double distance, const C3DCamera& camera)
{
    if (const auto* planet = dynamic_cast<const NyPlanet*>(&body)) {
        // The height is measured to a sphere of the planet's radius, unlike the ground distance
        // passed in.
        const double height = (camera.worldPosition() - planet->worldPosition()).length() - planet->radius;
        nearest = planetLine(planet->name, distance, height, planet->observerCell);
    } else {
        nearest = objectLine(body.name, distance);
    }
}

void HeadsUpDisplay::setSunLine(const C3DCamera& camera, const C3DBase* player)
{
    // Without a player, or with a parentless player, the line reads free space.
    const C3DBase* parent = player ? player->parent : nullptr;
    sun = sunLine(camera.worldPosition().length(), parent ? &parent->name : nullptr);
}

void HeadsUpDisplay::setTriangleLine(int count, int lodMin, int markLevel)
{
    triangles = triangleLine(count, lodMin, markLevel);
}

void HeadsUpDisplay::setScreenLine(int desktopWidth, int desktopHeight, int frameX, int frameY, int width, int height)
{
    screen = screenLine(desktopWidth, desktopHeight, frameX, frameY, width, height);
}

void HeadsUpDisplay::setStereoLine(double eyeSeparation, double screenDistance)
{
    stereo = stereoLine(eyeSeparation, screenDistance);
}

std::vector<HeadsUpDisplay::Line> HeadsUpDisplay::lines(bool stereoShown) const
{
    // The fixed lines sit 20 apart; the optional ones follow below them.
    std::vector<Line> result = {
        {20, date},   {40, rate},       {60, nearest},   {80, sun},
        {100, speed}, {120, triangles}, {140, helpHint}, {160, screen},
    };
    if (stereoShown)
        result.push_back({180, stereo});
    // The first free slot after the fixed lines and the optional stereo line.
    float y = stereoShown ? 200.0f : 180.0f;
    if (attitude) {
        result.push_back({y, attitudeLine(*attitude)});
        y += 20.0f;
    }
    if (!notice.empty())
        result.push_back({y, notice});
    return result;
}

namespace {

// A small artificial horizon in a square of `size` pixels at (x, y): a ring,
// the horizon line (tilted by the bank, lowered as the nose rises, 45 degrees
// of pitch to the ring) and the fixed wings of the jet in the middle.
void drawHorizon(int x, int y, int size, double pitch, double roll, const std::array<float, 3>& colour,
                 const std::array<float, 3>& outline)
{
    // The viewport is the square itself; the orthographic range of ±1.1 leaves a margin around the
    // unit ring.
    glViewport(x, y, size, size);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-1.1, 1.1, -1.1, 1.1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    GLState lines;
    lines.lighting = false;
    lines.depthTest = false;
    lines.apply();

    const double r = roll * std::numbers::pi / 180.0;
    // At a bank of 90 degrees the sky direction is (-1, 0), so the sky lies to the left.
    const double nx = -std::sin(r), ny = std::cos(r); // towards the sky
    const double dx = std::cos(r), dy = std::sin(r); // along the horizon
    // 45 degrees of nose-up lowers the horizon by the ring's radius; the clamp at 1.2 lets it
    // leave the ring beyond 54 degrees.
    const double offset = std::clamp(-pitch / 45.0, -1.2, 1.2);
    const double cx = nx * offset, cy = ny * offset;
    // Half the chord the ring cuts at that offset; it is zero outside the ring, and the horizon is
    // then not drawn.
    const double half = std::sqrt(std::max(0.0, 1.0 - offset * offset));

    // The wider outline is drawn first and the coloured lines over it.
    for (int layer = 0; layer < 2; ++layer) {
        const auto& c = layer == 0 ? outline : colour;
        glColor3f(c[0], c[1], c[2]);
        glLineWidth(layer == 0 ? 4.0f : 2.0f);
        glBegin(GL_LINE_LOOP);
        for (int i = 0; i < 48; ++i) {
            const double a = i * 2.0 * std::numbers::pi / 48.0;
            glVertex2d(std::cos(a), std::sin(a));
        }
        glEnd();
        glBegin(GL_LINES);
        if (half > 0.0) {
            glVertex2d(cx - dx * half, cy - dy * half);
            glVertex2d(cx + dx * half, cy + dy * half);
            // A tick on the sky side, so upside down reads as such.
            glVertex2d(cx, cy);
            glVertex2d(cx + nx * 0.15, cy + ny * 0.15);
        }
        // The jet's wings and nose, fixed to the view.
        glVertex2d(-0.5, 0.0);
        glVertex2d(-0.15, 0.0);
        glVertex2d(0.15, 0.0);
        glVertex2d(0.5, 0.0);
        glVertex2d(-0.15, 0.0);
        glVertex2d(0.0, -0.12);
        glVertex2d(0.0, -0.12);
        glVertex2d(0.15, 0.0);
        glEnd();
    }
    // The line width is reset so that later drawing starts from the default.
    glLineWidth(1.0f);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

} // namespace

void HeadsUpDisplay::draw(GLFont& font, bool shown, bool stereoShown) const
{
    // The text size is set even when the display is hidden.
    font.setTextSize(16.0f);
    if (!shown)
        return;

    std::array<int, 4> viewport{};
    // The current viewport is kept so that it can be restored at the end.
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    const std::array<int, 4> box = textBox(viewport);
    glViewport(box[0], box[1], box[2], box[3]);
    font.setScreenSize(box[2], box[3]);

    // The glyphs are white and take their colour from the current one: the
    // font's state tints its texture.
    const std::vector<Line> shownLines = lines(stereoShown);
    // The outline: the text in black, shifted about one and a half screen
    // pixels each way, under the coloured text.
    const float step = box[2] > 0 ? 1.5f * float(GLFont::virtualWidth) / float(box[2]) : 1.0f;
    glColor3f(outlineColour[0], outlineColour[1], outlineColour[2]);
    // The eight neighbouring offsets, drawn before the coloured text so that it lies on top.
    for (const auto& [dx, dy] : {std::pair{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}})
        for (const Line& line : shownLines)
            font.printText(10.0f + float(dx) * step, line.y + float(dy) * step, line.text);
    glColor3f(textColour[0], textColour[1], textColour[2]);
    for (const Line& line : shownLines)
        font.printText(10.0f, line.y, line.text);

    if (attitude) {
        // One sixth of the smaller side, but at least 24: a 1920x1080 view gives 180 with a margin
        // of 30, in the bottom right corner.
        const int size = std::max(24, std::min(viewport[2], viewport[3]) / 6);
        const int margin = size / 6;
        drawHorizon(viewport[0] + viewport[2] - size - margin, viewport[1] + margin, size, attitude->pitch,
                    attitude->roll, textColour, outlineColour);
    }
    // Restores the caller's viewport, changed by both the text box and the horizon.
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}
