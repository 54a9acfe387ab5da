#pragma once
// Universal Transverse Mercator conversions on an ellipsoid, in the classic
// USGS cartographic-package form (Snyder's series). Besides the engine, other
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
// converge (inverse).

#if defined(_WIN32)
#define VELMORA_UTM_API
#else
// Keep the symbols visible even if the build hides everything else by default.
#define VELMORA_UTM_API __attribute__((visibility("default")))
#endif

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
