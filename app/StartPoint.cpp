#include "app/StartPoint.h"

#include "app/Attitude.h"
#include "bodies/NyPlanet.h"
#include "scene/C3DObject.h"
#include "support/XmlFile.h"

#include <cmath>
#include <numbers>

StartPoint readStartPoint(const QDomElement& player)
{
    StartPoint s;
    s.geographic = player.hasAttribute("LATITUDE") && player.hasAttribute("LONGITUDE");
    if (!s.geographic)
        return s;
    // Read like every other number of a world ("nan", "inf" and words read as
    // 0, with a warning); a place off the globe or beyond the solar system
    // would put the jet at an infinite or meaningless position.
    const auto within = [&](const char* key, double fallback, double low, double high, const char* problem) {
        const double value = XmlFile::number(player, key, fallback);
        if (value >= low && value <= high)
            return value;
        XmlFile::warnValue(player, key, problem);
        return fallback;
    };
    s.latitude = within("LATITUDE", 0.0, -90.0, 90.0, "must be -90 to 90; using 0");
    s.longitude = within("LONGITUDE", 0.0, -360.0, 360.0, "must be -360 to 360; using 0");
    s.altitude = within("ALTITUDE", 10000.0, -1e7, 1e12, "must be -10000000 to 1e12 metres; using 10000");
    s.heading = within("HEADING", 0.0, -360.0, 360.0, "must be -360 to 360; using 0");
    s.pitch = within("PITCH", 0.0, -90.0, 90.0, "must be -90 to 90; using 0");
    return s;
}

void placeAtStart(C3DObject& player, const C3DBase& body, const StartPoint& start)
{
    if (!start.geographic) {
        player.position = Vector3d(0.0, 0.0, body.boundingRadius + 10000.0);
        return;
    }
    constexpr double rad = std::numbers::pi / 180.0;
    const double phi = start.latitude * rad;
    const double lambda = start.longitude * rad;
    // +y is north, longitude 0 lies towards +z and grows towards +x.
    const Vector3d up(std::cos(phi) * std::sin(lambda), std::sin(phi), std::cos(phi) * std::cos(lambda));
    const Vector3d north(-std::sin(phi) * std::sin(lambda), std::cos(phi), -std::sin(phi) * std::cos(lambda));
    const Vector3d east = north.cross(up);
    const double heading = start.heading * rad;
    const double pitch = start.pitch * rad;
    const Vector3d ahead = north * std::cos(heading) + east * std::sin(heading);
    const Vector3d forward = ahead * std::cos(pitch) + up * std::sin(pitch);

    const auto* planet = dynamic_cast<const NyPlanet*>(&body);
    const double seaLevel = planet ? planet->radius : body.boundingRadius;
    player.position = up * (seaLevel + start.altitude);
    player.orientation = lookRotation(forward, up);
}
