#pragma once
// Random numbers from the C library generator. Everything that draws random
// numbers (defaults, noise tables, the star field, placement) seeds it with srand
// and relies on the call order, so the world looks the same on every run.

// The largest value random15() returns.
constexpr int kRandom15Max = 32767;

// The next value of the C library generator reduced to 15 bits (0 … 32767), the
// range the engine's formulas are written for. glibc's rand() gives 31 bits; its
// top 15 are taken. Use this instead of calling rand() directly.
int random15();

// a + min(r·(b − a)/32767, b − a) with r = random15(): a value in [a, b] for a ≤ b.
double randomRange(double a, double b);

#include <array>
#include <cstddef>
#include <cstdint>

// The numbers random15() gives after std::srand(seed), from a state of the
// caller's own: no lock around the shared generator on every draw, and the
// shared generator is left as it was. Where the C library's generator is not
// the one reproduced here (glibc's additive feedback generator of 31 words),
// the draws go to the shared generator instead, seeded at construction.
class SeededRandom15 {
public:
    explicit SeededRandom15(unsigned seed);

    int next()
    {
        if (!ownState)
            return random15();
        const std::uint32_t value = state[front] += state[rear];
        front = front == state.size() - 1 ? 0 : front + 1;
        rear = rear == state.size() - 1 ? 0 : rear + 1;
        // 31 bits, of which the top 15.
        return static_cast<int>((value >> 1) >> 16);
    }

private:
    std::array<std::uint32_t, 31> state{};
    std::size_t front = 3;
    std::size_t rear = 0;
    bool ownState = false;
};
