#pragma once
// Short human-readable lengths for the heads-up display and messages.
#include <string>

// A length in metres as text with a unit from nanometres to light-years, e.g. " 1.500 km".
// The unit follows the magnitude; the printed number keeps the sign.
std::string formatDistance(double metres);
