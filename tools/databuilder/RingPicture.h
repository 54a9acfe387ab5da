#pragma once
// The colour picture of the demo gas giant's ring, as a 32-bit TGA with alpha.
//
// The engine repeats the picture in every angular segment of the ring: its
// width runs along the angle (so the left and right edges match), its height
// across the band from the inner edge (bottom row) to the outer edge (top
// row). Alpha is the band's opacity; asteroids only float where it is high.
#include "tools/databuilder/OutputFiles.h"

#include <cstdint>
#include <vector>

// RGBA, top row first.
struct RingPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* at(int x, int y) const { return &rgba[(std::size_t(y) * width + x) * 4]; }
};

// Bands after the rings of Saturn: a faint inner ring, a bright dense one, a
// dark division, an outer ring with a narrow gap, and a thin ring at the edge.
RingPixels makeRingPixels(int width = 64, int height = 256);

// Uncompressed 32-bit true-colour TGA, bottom row first, BGRA.
Bytes encodeTga32(const RingPixels& picture);
