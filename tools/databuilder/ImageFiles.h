#pragma once
// Encoders for the picture formats the engine reads. Pixels are given top row
// first, as one looks at a picture; the encoders put them in each format's own
// row order.
#include "tools/databuilder/OutputFiles.h"

#include <cstdint>
#include <vector>

// An 8-bit-per-channel picture, top row first, channels interleaved.
struct Picture {
    int width = 0;
    int height = 0;
    int channels = 3; // 1 (grey) or 3 (RGB)
    std::vector<std::uint8_t> pixels;

    Picture() = default;
    Picture(int w, int h, int c)
        : width(w)
        , height(h)
        , channels(c)
        , pixels(std::size_t(w) * h * c, 0)
    {
    }
    std::uint8_t* at(int x, int y) { return &pixels[(std::size_t(y) * width + x) * channels]; }
    const std::uint8_t* at(int x, int y) const { return &pixels[(std::size_t(y) * width + x) * channels]; }
    void set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        std::uint8_t* p = at(x, y);
        p[0] = r;
        if (channels == 3) {
            p[1] = g;
            p[2] = b;
        }
    }
};

// Uncompressed 24-bit Windows bitmap; a grey picture is written as R = G = B.
Bytes encodeBmp(const Picture& picture);

// 8-bit Windows bitmap with a grey palette (index = grey level): a third of
// the 24-bit file for pictures whose three channels would be equal anyway.
// Takes the first channel of each pixel.
Bytes encodeBmpGrey(const Picture& picture);

// SGI image of one channel with run-length encoded rows. The file stores the
// bottom row first, as the format prescribes.
Bytes encodeSgiRle(const Picture& grey);
