#pragma once
// The procedural height field of a body without a height image: midpoint
// displacement on a wrapping square grid, drawn from the C library generator.
//
// The generator must have been seeded by the body's noise set-up; the draws
// happen in a fixed order (pass by pass, row by row, column by column), so one
// configuration always gives the same field.
#include <vector>

// A size × size field, row by row, scaled so that its largest magnitude is
// exactly `reliefHeight`. Sizes that are not powers of two are computed on the
// next power of two (which keeps the wrap a true modulo) and cut to size × size
// before scaling. A size below 1 gives an empty field; an all-zero field (size 1)
// stays zero.
std::vector<float> proceduralHeights(int size, double reliefHeight);
