#pragma once
// The triangles of a 9 × 9 terrain patch, as plain triangle lists over its
// vertex numbers (row × 9 + column), one list for each combination of the
// quadrants to draw and of coarser neighbours.
//
// Each quadrant is four wedges, one per edge, and each wedge is two fans around
// the quadrant centre. An edge towards a coarser neighbour skips its odd
// vertices, so the neighbour's longer edge meets it without a crack. The lists
// hold exactly the fans' triangles, vertex order and all, minus the empty
// triangles a skipped vertex leaves: drawing a list covers the same pixels as
// drawing the fans one by one, in a single call.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace patch_triangles {

// Vertex numbers, three per triangle, of the quadrants whose bit q is set in
// `quadrants` (0 … 15), with the edges whose bit e is clear in `splitMask`
// drawn at half resolution. With `coarseEdgesOnly` only the wedges along those
// half-resolution edges (the coastal skirt draws them a second time).
std::span<const std::uint8_t> list(int quadrants, int splitMask, bool coarseEdgesOnly);

// The triangles of `list` that have a vertex whose alpha (the fourth of its
// four floats in `rgba`, 81 vertices) is above zero, in their order. A
// triangle whose three alphas are zero adds nothing to a picture it is blended
// over with source alpha: interpolation and modulation keep its alpha at zero.
std::vector<std::uint8_t> withAlpha(std::span<const std::uint8_t> list, std::span<const float> rgba);

// The two fans of six vertex numbers of quadrant q's wedge along edge e (0 the
// quadrant's first row, then clockwise), at half resolution or full.
std::array<std::uint32_t, 12> wedgeFan(int quadrant, int edge, bool half);
// Whether edge e of quadrant q lies inside the patch, where no coarser
// neighbour can meet it.
bool isInnerEdge(int quadrant, int edge);

} // namespace patch_triangles
