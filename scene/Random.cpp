#include "scene/Random.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

int random15()
{
    // Keep the high bits: they are the better ones of the C library generators.
    constexpr int bits = std::bit_width(static_cast<unsigned>(RAND_MAX));
    static_assert(bits >= 15, "the C library generator gives fewer than 15 bits");
    return std::rand() >> (bits - 15);
}

double randomRange(double a, double b)
{
    const double r = random15();
    return a + std::min(r * (b - a) / kRandom15Max, b - a);
}
