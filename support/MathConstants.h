#pragma once
// π, once, and the short form of it the surface grids were built with.
#include <numbers>

namespace math {

inline constexpr double pi = std::numbers::pi;
inline constexpr double twoPi = 2.0 * pi;
inline constexpr double halfPi = pi / 2.0;

// π to 13 decimals. The cube-sphere's face size and cell size, the cell a
// direction falls in, the ring's segments and the settlement grid were all
// worked out with it; which cell, segment or grid line a point lands on
// depends on its last digits, so those places keep this form (with the full
// constant some points would move to a neighbouring cell, and cached cube
// images, placements and pictures would change).
inline constexpr double shortPi = 3.1415926535898;
inline constexpr double shortTwoPi = 6.2831853071796;
inline constexpr double shortHalfPi = 1.5707963267949;

} // namespace math
