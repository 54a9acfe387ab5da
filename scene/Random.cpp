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

SeededRandom15::SeededRandom15(unsigned seed)
{
#ifdef __GLIBC__
    ownState = RAND_MAX == 2147483647;
#endif
    if (!ownState) {
        std::srand(seed);
        return;
    }
    // 16807 × the previous word modulo 2^31 − 1 (in Schrage's form, which
    // stays within 32 bits), from the seed read as a signed word.
    std::int32_t word = static_cast<std::int32_t>(seed == 0 ? 1u : seed);
    state[0] = static_cast<std::uint32_t>(word);
    for (std::size_t i = 1; i < state.size(); ++i) {
        const long hi = word / 127773;
        const long lo = word % 127773;
        word = static_cast<std::int32_t>(16807 * lo - 2836 * hi);
        if (word < 0)
            word += 2147483647;
        state[i] = static_cast<std::uint32_t>(word);
    }
    // The first 310 outputs are thrown away: ten rounds of the 31 words, each
    // word adding the one three places behind it, round the ring (after which
    // the two places are where they started).
    for (int round = 0; round < 10; ++round) {
        for (std::size_t i = 0; i + 3 < state.size(); ++i)
            state[i + 3] += state[i];
        for (std::size_t i = state.size() - 3; i < state.size(); ++i)
            state[i + 3 - state.size()] += state[i];
    }
}
