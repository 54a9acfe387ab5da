#include "support/Format.h"

#include <cmath>
#include <cstdio>

namespace {
// 1 astronomical unit = 149 597 870 700 m; 1 light-year = 9 466 411 842 000 000 m.
constexpr double perAstronomicalUnit = 6.684587122268445e-12;
constexpr double perLightYear = 1.0563664635456286e-16;
} // namespace

std::string formatDistance(double v)
{
    const double m = std::fabs(v);
    char text[80];
    // No centimetre step: below a kilometre everything down to 1 cm reads in metres.
    if (m < 1e-6)
        std::snprintf(text, sizeof text, "%6.3f nm", v * 1e9);
    else if (m < 0.01)
        std::snprintf(text, sizeof text, "%6.3f mm", v * 1000.0);
    else if (m < 1000.0)
        std::snprintf(text, sizeof text, "%6.3f m", v);
    else if (m < 1e11)
        std::snprintf(text, sizeof text, "%6.3f km", v * 0.001);
    else if (m < 1e15)
        std::snprintf(text, sizeof text, "%6.3f AU", v * perAstronomicalUnit);
    else
        std::snprintf(text, sizeof text, "%6.3f ly", v * perLightYear);
    return text;
}
