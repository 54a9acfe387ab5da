#pragma once
// The perspective frustum of one pass. Two depth ranges share one depth buffer:
// the whole scene with the far range, then the nearest body again with the near
// range. In stereo each eye's frustum is shifted so both meet at the screen plane.

struct FrustumBounds {
    double left, right, bottom, top, zNear, zFar;
};

struct ProjectionSettings {
    double fieldOfView = 45.0; // vertical, degrees
    int viewWidth = 1;
    int viewHeight = 1;
    double screenDistance = 4.0; // metres
    double eyeSeparation = 0.1; // metres
    int eye = 0; // 0 mono, 1 left, 2 right
    bool farRange = true;
    int depthBits = 24;
};

// Horizontal offset of an eye from the centre: 0, -sep/2 (left) or +sep/2 (right).
double eyeOffset(int eye, double eyeSeparation);

FrustumBounds projectionFrustum(const ProjectionSettings& s);

// The full horizontal angle (degrees) that goes with a vertical one at a given
// width / height: the tangents scale with the aspect, not the angles. Scaling
// the angle itself squeezes spheres into eggs and passes 180 degrees in wide
// windows, where the frustum turns inside out.
double horizontalFieldOfView(double verticalDegrees, double aspect);
