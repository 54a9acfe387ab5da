#include "app/HeadsUpDisplay.h"

#include "app/NyGameEngine.h"
#include "bodies/NyPlanet.h"
#include "scene/C3DCamera.h"
#include "support/CalendarDate.h"
#include "support/Format.h"
#include "support/GLFont.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <numbers>

namespace {

// printf into a string of whatever length the arguments need: body names come
// from the configuration and have no length limit.
[[gnu::format(printf, 1, 2)]] std::string printed(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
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
    const double latitude = 90.0 - std::atan2(std::sqrt(x * x + z * z), y) * degreesPerRadian;
    const double longitude = std::atan2(x, z) * degreesPerRadian;
    return {std::clamp(latitude, -90.0, 90.0), std::clamp(longitude, -180.0, 180.0)};
}

const char* HeadsUpDisplay::qualityName(int level)
{
    const int last = int(NyGameEngine::qualityNames.size()) - 1;
    return NyGameEngine::qualityNames[std::clamp(level, 0, last)];
}

std::string HeadsUpDisplay::dateLine(double julianDate, double timeSpeedup)
{
    return printed("Date: %s  (timeSpeedup  = %6.2f )", formatDate(fromJulian(julianDate)).c_str(), timeSpeedup);
}

std::string HeadsUpDisplay::rateLine(float fps, int currentQuality, int minQuality, double fogDistance)
{
    return printed("%2.2f FPS, %s Quality (minimum is %s Quality), %s fog view", double(fps),
                   qualityName(std::min(currentQuality, 5)), qualityName(std::min(minQuality, 5)),
                   formatDistance(fogDistance).c_str());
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

std::string HeadsUpDisplay::speedLine(double speed)
{
    return printed("Speed %s/s (%2.2f * c)", formatDistance(speed).c_str(), speed * perSpeedOfLight);
}

std::string HeadsUpDisplay::triangleLine(int triangles, int lodMin, int markLevel)
{
    return printed("%10d Triangles, %2d LODmin, %2d lineLOD", triangles, lodMin, markLevel);
}

std::string HeadsUpDisplay::screenLine(int desktopWidth, int desktopHeight, int frameX, int frameY, int width,
                                       int height)
{
    return printed("Screensize %d x %d, Position of glframe (%d, %d) with size %d x %d", desktopWidth,
                   desktopHeight, frameX, frameY, width, height);
}

std::string HeadsUpDisplay::stereoLine(double eyeSeparation, double screenDistance)
{
    return printed("Eye separation: %fm, distance to screen: %fm", eyeSeparation, screenDistance);
}

std::array<float, 3> HeadsUpDisplay::textColour(int second)
{
    const double s = second;
    return {1.0f, float((1.0 + std::sin(std::numbers::pi * s)) / 2.0),
            float((1.0 + std::cos(std::numbers::pi * s)) / 2.0)};
}

void HeadsUpDisplay::rebuildSlowLines(const NyGameEngine& e)
{
    date = dateLine(e.julianDate, e.timeSpeedup);
    rate = rateLine(e.statistics.fps, e.currentQuality, e.minQuality, e.fogDistance);
    speed = speedLine(e.player ? e.player->speed : 0.0);
}

void HeadsUpDisplay::setNearestLine(C3DBase& body, double distance, const C3DCamera& camera)
{
    if (const auto* planet = dynamic_cast<const NyPlanet*>(&body)) {
        const double height = (camera.worldPosition() - planet->worldPosition()).length() - planet->radius;
        nearest = planetLine(planet->name, distance, height, planet->observerCell);
    } else {
        nearest = objectLine(body.name, distance);
    }
}

void HeadsUpDisplay::setSunLine(const C3DCamera& camera, const C3DBase* player)
{
    const C3DBase* parent = player ? player->parent : nullptr;
    sun = sunLine(camera.worldPosition().length(), parent ? &parent->name : nullptr);
}

void HeadsUpDisplay::setTriangleLine(int count, int lodMin, int markLevel)
{
    triangles = triangleLine(count, lodMin, markLevel);
}

void HeadsUpDisplay::setScreenLine(int desktopWidth, int desktopHeight, int frameX, int frameY, int width,
                                   int height)
{
    screen = screenLine(desktopWidth, desktopHeight, frameX, frameY, width, height);
}

void HeadsUpDisplay::setStereoLine(double eyeSeparation, double screenDistance)
{
    stereo = stereoLine(eyeSeparation, screenDistance);
}

std::vector<HeadsUpDisplay::Line> HeadsUpDisplay::lines(bool stereoShown) const
{
    std::vector<Line> result = {
        {20, date},      {40, rate},      {60, nearest}, {80, sun},
        {100, speed},    {120, triangles}, {140, helpHint}, {160, screen},
    };
    if (stereoShown)
        result.push_back({180, stereo});
    if (!notice.empty())
        result.push_back({stereoShown ? 200.0f : 180.0f, notice});
    return result;
}

void HeadsUpDisplay::draw(GLFont& font, int second, bool shown, bool stereoShown) const
{
    const std::array<float, 3> colour = textColour(second);
    glColor3f(colour[0], colour[1], colour[2]);
    font.setTextSize(16.0f);
    if (!shown)
        return;

    // The glyphs are white and take their colour from the current one; a
    // replacing texture mode left by the terrain would print them white.
    GLint previousMode = GL_MODULATE;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &previousMode);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    for (const Line& line : lines(stereoShown))
        font.printText(10.0f, line.y, line.text);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, previousMode);
}
