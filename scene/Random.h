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
