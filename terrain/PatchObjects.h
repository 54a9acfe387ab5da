#pragma once
// The surface objects of terrain patches: the two calls the quadtree makes.
//
//   placeObjects(parent, q)      right after child q of parent is built
//   drawPatchObjects(patch, cam) in the object walk, for the patch's own vertices
//
// The rules themselves live in objects/Placement.h; this file only gathers
// what they read from the patches and their body, and draws the result.
class C3DCamera;
class NyQuadtree;

// Decides which kinds stand on the vertices of parent.children[q] and stores
// them in the child's vertexObjects and vertexObjectValues (allocated only when
// something is placed or blocked). Reseeds the C library generator.
void placeObjects(NyQuadtree& parent, int quadrant);

// Draws the instances on rows and columns 0 … 7 of the patch (the last row and
// column belong to the neighbouring patch) under the current modelview matrix,
// which must be the one the patch's positions are relative to. Each instance
// stands upright in the patch's frame, is culled against the camera's frustum
// and adds what it drew to the body's drawCount.
void drawPatchObjects(NyQuadtree& patch, C3DCamera* camera);
