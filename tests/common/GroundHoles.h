#pragma once
// Holes in the ground of a rendered picture: space is drawn in magenta, so a
// pixel of it that the sky does not reach is a place where the terrain let it
// through (a shadow is black, a star a single point of another colour).
#include <QImage>
#include <QRgb>

// Whether a pixel is the magenta that stands for space.
bool isSpacePixel(QRgb p);
// Pixels of space cut off from the sky: not joined, through space and the
// stars drawn over it (side by side or corner to corner), to the top, left or
// right border of the picture. The sky under a boulder on the skyline or
// beside a star on it is joined to the sky around, and a pixel at most two
// pixels from the sky is a dent in the skyline; a crack or a pinhole in the
// ground is neither.
int spaceThroughTheGround(const QImage& image);
