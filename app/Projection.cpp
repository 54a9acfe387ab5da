#include "app/Projection.h"
#include <cmath>
#include <numbers>

double eyeOffset(int eye, double eyeSeparation)
{
    if (eye == 1)
        return -eyeSeparation / 2.0;
    if (eye == 2)
        return eyeSeparation / 2.0;
    return 0.0;
}

FrustumBounds projectionFrustum(const ProjectionSettings& s)
{
    double zNear, zFar;
    if (s.farRange) {
        zNear = 1000.0;
        zFar = 1.6e8;
    } else {
        // A shallow depth buffer cannot resolve 0.2 m .. 160 km; keep it usable.
        zNear = s.depthBits < 24 ? 10.0 : 0.2;
        zFar = 160000.0;
    }
    const double a = s.fieldOfView * std::numbers::pi / 360.0;
    // Square pixels: the half-width at the screen plane is the half-height times the aspect.
    const double y = std::tan(a) * s.screenDistance;
    const double x = y * double(s.viewWidth) / double(s.viewHeight);
    const double e = eyeOffset(s.eye, s.eyeSeparation);
    const double k = zNear / s.screenDistance;
    return {k * (-x - e), k * (x - e), -k * y, k * y, zNear, zFar};
}

double horizontalFieldOfView(double verticalDegrees, double aspect)
{
    const double halfVertical = verticalDegrees * std::numbers::pi / 360.0;
    return 2.0 * std::atan(aspect * std::tan(halfVertical)) * 180.0 / std::numbers::pi;
}
