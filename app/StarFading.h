#pragma once
// How much of the star field shows from inside a planet's atmosphere: nothing
// deep in the day side, everything on the night side and above the atmosphere.
#include "scene/Vector3d.h"

// planetWorld and cameraWorld are world positions; a sun fades as on a day side.
float starfieldAlphaInAtmosphere(const Vector3d& planetWorld, const Vector3d& cameraWorld, double radius,
                                 double atmosphereRange, bool isSun);
