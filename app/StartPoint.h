#pragma once
// Where the jet starts: optionally a geographic place over the PLAYER's body,
// given in the configuration as LATITUDE, LONGITUDE (degrees), ALTITUDE
// (metres above the body's sea level), HEADING (degrees from north towards
// east) and PITCH (degrees above the horizon). Without LATITUDE and LONGITUDE
// the jet starts on the body's +z axis 10 km outside its bounding sphere,
// looking at its centre.
#include <QDomElement>

class C3DBase;
class C3DObject;

struct StartPoint {
    bool geographic = false; // LATITUDE and LONGITUDE given
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude = 10000.0;
    double heading = 0.0;
    double pitch = 0.0;
};

StartPoint readStartPoint(const QDomElement& player);

// Puts `player` (already a child of `body`) at the start point, level and
// facing the heading.
void placeAtStart(C3DObject& player, const C3DBase& body, const StartPoint& start);
