/*
 * Turns the camera's depth into the atmosphere and its angle to the sun into a star-field alpha,
 * which can fall below zero deep in the day side.
 */
#include "app/StarFading.h"
#include <algorithm>

float starfieldAlphaInAtmosphere(const Vector3d& planetWorld, const Vector3d& cameraWorld, double radius,
                                 double atmosphereRange, bool isSun)
{
    const double h = (cameraWorld - planetWorld).length() - radius;
    const double t = std::clamp(1.0 - h / atmosphereRange, 0.0, 1.0);
    // The star sits at the world origin.
    const Vector3d towardsSun = (-planetWorld).normalized();
    const Vector3d towardsCamera = (cameraWorld - planetWorld).normalized();
    const double k = isSun ? 1.0 : towardsCamera.dot(towardsSun);
    // At the surface (t = 1) facing the sun (k = 1), v clamps to 1 and alpha is -0.2; at k = -1 v
    // is 0 and alpha is 1.
    const double v = std::clamp((k + 1.0) * t, 0.0, 1.0);
    return float(1.0 - 1.2 * v);
}
