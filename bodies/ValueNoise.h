#pragma once
// Value noise on an integer lattice: a pseudo-random value per lattice point,
// blended with smoothstep weights between the points.
//
// Bodies only ever ask at integer cell coordinates, where the answer is the
// lattice value of the cell itself: a fixed, repeatable number per surface cell
// that the relief code scales into a fractal. The table is made from the C
// library generator, so one seed always gives the same world.
#include <array>
#include <cstdint>

class ValueNoise {
public:
    // Number of coordinates noiseAt reads, 1 … 4.
    std::int32_t dimensions = 0;
    // A permutation of 0 … 255: the hash behind every lattice value.
    std::array<std::uint8_t, 256> permutation{};

    // Seeds the C library generator with `seed` (so the caller's later draws
    // continue from this seed) and shuffles the table with 10 000 swaps.
    void initNoise(int dimensionCount, unsigned seed);

    // The value of lattice point (a, b, c, d): a multiple of 1/128 in
    // [−1, 1 − 1/128]. Every byte of every coordinate enters the hash.
    double latticeValue(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) const;

    // Noise at `dimensions` coordinates read from `coordinates`, in
    // [−0.99999, 0.99999]. Coordinates wrap modulo 2^32, so a negative cell is
    // hashed as 2^32 minus its magnitude.
    double noiseAt(const double* coordinates) const;
    // Three coordinates; with four dimensions the fourth is 0 (it is never
    // read from beyond the three given).
    double noiseAt(double x, double y, double z) const
    {
        const double c[4] = {x, y, z, 0.0};
        return noiseAt(c);
    }
    // noiseAt(x, y, z) at a whole cell, without the wrapping and blending
    // arithmetic: a negative coordinate is its 32-bit two's complement.
    double noiseAtCell(std::int32_t x, std::int32_t y, std::int32_t z) const;
};
