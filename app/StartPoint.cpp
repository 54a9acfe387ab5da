#include "app/StartPoint.h"

#include "app/Attitude.h"
#include "bodies/NyPlanet.h"
#include "scene/C3DObject.h"

#include <cmath>
#include <numbers>

StartPoint readStartPoint(const QDomElement& player)
{
    StartPoint s;
    s.geographic = player.hasAttribute("LATITUDE") && player.hasAttribute("LONGITUDE");
    if (!s.geographic)
        return s;
    s.latitude = player.attribute("LATITUDE").toDouble();
    s.longitude = player.attribute("LONGITUDE").toDouble();
    s.altitude = player.attribute("ALTITUDE", "10000").toDouble();
    s.heading = player.attribute("HEADING", "0").toDouble();
    s.pitch = player.attribute("PITCH", "0").toDouble();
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
