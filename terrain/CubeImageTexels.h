#pragma once
// The texels of one cube image: the colour of the ground under every texel of a
// face, computed from the body's own height and colour functions.
//
// Every texel depends on its own cell only, so the rows are shared out over all
// cores; each texel is written by exactly one thread with the same arithmetic as
// a single-threaded pass, and the picture comes out byte for byte the same
// whatever the number of threads.
#include "scene/Vector3i.h"

#include <array>
#include <functional>

// Colour (RGBA, 0 … 1) of the ground at a cell. Called from several threads at
// once: it must only read the body's data.
using TexelColour = std::function<std::array<float, 4>(const Vector3i& cell)>;

// Fills a t × t picture of `channels` (3 or 4) bytes per texel, buffer row 0 at
// the bottom: texel (row r, column c) shows the cell
// centre + (c − t/2) × (axis1 / t) + (r − t/2) × (axis2 / t), each axis divided
// component-wise with integer division. Channels are the colour × 255, truncated.
// threads ≤ 0 uses every core.
void computeCubeTexels(unsigned char* pixels, int t, int channels, const Vector3i& centre, const Vector3i& axis1,
                       const Vector3i& axis2, const TexelColour& colourAt, int threads = 0);
