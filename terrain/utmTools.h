#pragma once
// Universal Transverse Mercator conversions on an ellipsoid, in the classic
// USGS cartographic-package form (Snyder's series), each series carried one
// term further (and the meridian distance to es^4) so that a whole zone stays
// within a hundredth of a millimetre of the exact projection. Besides the engine, other
// programs call these functions, either from the executable or from the shared
// library libvelmora-utm, so this header depends on nothing but the C++ core.
//
// All members are static. The forward and the inverse conversion each keep their
// own parameter set (ellipsoid, scale, zone), set by `utmforint` and `utminvint`;
// converting before initialising gives meaningless numbers. The parameter sets are
// process-wide, so the functions are not safe for concurrent use with different
// parameters.
//
// Status codes: 0 success, 11 zone outside 1 ... 60 in magnitude, 93 the point
// projects to infinity (forward, spherical case), 95 the latitude iteration did not
// converge (inverse: only for input that is not a number), 96 the point lies too far from the zone's central meridian
// for the ellipsoidal series (more than 15 degrees of longitude): there they
// return numbers that look valid and are not. Callers only ever need a zone and
// its neighbours, which lie well inside that reach.

#include <cstddef>

#if defined(_WIN32)
#define VELMORA_UTM_API
#else
// Keep the symbols visible even if the build hides everything else by default.
#define VELMORA_UTM_API __attribute__((visibility("default")))
#endif

// One conversion's parameter set, usable on its own. A terrain area keeps one
// for its grid, so height lookups from several threads share no state.
struct VELMORA_UTM_API UtmProjection {
    double rMajor = 0.0;
    double rMinor = 0.0;
    double scaleFactor = 0.0;
    double lonCenter = 0.0;
    double latOrigin = 0.0;
    double falseEasting = 0.0;
    double falseNorthing = 0.0;
    double es = 0.0;
    double esp = 0.0;
    double e0 = 0.0;
    double e1 = 0.0;
    double e2 = 0.0;
    double e3 = 0.0;
    double e4 = 0.0;
    double ml0 = 0.0;
    // Coefficients of the footpoint latitude's sine series (sin 2mu ... sin 10mu).
    double f2 = 0.0;
    double f4 = 0.0;
    double f6 = 0.0;
    double f8 = 0.0;
    double f10 = 0.0;
    double invE0 = 0.0; // 1 / e0
    double invAK0 = 0.0; // 1 / (a k0)
    double invOneMinusEs = 0.0; // 1 / (1 - es)
    bool spherical = false;

    // 11 for a zone outside 1 ... 60 (the set stays as it was), else 0. The
    // spherical formulas are chosen when the ellipsoid is (nearly) a sphere.
    int init(double a, double b, double k0, long zone);
    // Radians in, metres out and back; the status codes above.
    int forward(double longitude, double latitude, double* x, double* y) const;
    int inverse(double x, double y, double* longitude, double* latitude) const;
    // The same for `count` points at once (faster per point); points that fail
    // get NaN. Returns how many failed.
    std::size_t inverse(std::size_t count, const double* x, const double* y, double* longitude, double* latitude) const;
};

class VELMORA_UTM_API utmTools {
public:
    // Angles in radians unless the name ends in _degrees; lengths in metres.
    // a, b: semi-major and semi-minor axis; k0: scale on the central meridian
    // (0.9996 for UTM); zone: 1 ... 60, negative for the southern hemisphere.
    static int utmforint(double a, double b, double k0, long zone);
    static int utmfor(double longitude, double latitude, double* x, double* y);
    static int utmfor_degrees(double longitude, double latitude, double* x, double* y);

    static int utminvint(double a, double b, double k0, long zone);
    static int utminv(double x, double y, double* longitude, double* latitude);
    static int utminv_degrees(double x, double y, double* longitude, double* latitude);

    // The class has no data; assignment exists (and is exported) for callers
    // that copy instances around.
    utmTools& operator=(const utmTools& other);
};
