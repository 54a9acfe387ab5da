// Surface set-up of a planet without the terrain subsystem: no height samples
// (the relief stays procedural at every level) and no faces to draw. The
// terrain code's buildSurface, with the height image, the cube images and the
// quadtree roots, takes the place of this file.
#include "bodies/NyPlanet.h"

void NyPlanet::buildSurface(const std::string&, bool, int) {}
