#pragma once
// The sixteen 9 x 9 blend masks that fade a terrain patch between the coarse
// cube-face picture and the fine detail textures at the level where one gives
// way to the other.
//
// Vertex (row, column) of a patch is pixel (column, 8 - row) of the picture:
// the engine reads the picture bottom row first. Edge 0 is row 0, edge 1
// column 8, edge 2 row 8, edge 3 column 0. Bit e of the mask is set when the
// neighbour across edge e is split into finer patches (which show the fine
// textures), clear when it is coarser (which shows only the cube picture). The
// grey value is the cube picture's weight: 255 along clear edges, 0 along set
// edges, smoothly in between.
#include "tools/databuilder/ImageFiles.h"

// Cube-picture weight in [0, 1] of a patch vertex for the given mask.
double blendWeight(int mask, int row, int column);

// The grey 9 x 9 picture for one mask.
Picture makeBlendPicture(int mask);
