#include "terrain/utmTools.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = kPi / 2.0;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kRadToDeg = 180.0 / kPi;
constexpr double kMaxLong = 2147483647.0;
constexpr double kDblLong = 4.61168601e18;
constexpr double kEpsilon = 1e-10;
constexpr int kMaxIterations = 6;   // seven corrections in all

// One conversion's parameters. Forward and inverse each have their own copy, so
// a program can project with one ellipsoid and unproject with another.
struct Parameters {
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
    double ml0 = 0.0;
    bool spherical = false;
};

Parameters forwardParams;
Parameters inverseParams;

double sign(double x) { return x < 0.0 ? -1.0 : 1.0; }

double asinz(double x) {
    if (std::fabs(x) > 1.0)
        x = x > 1.0 ? 1.0 : -1.0;
    return std::asin(x);
}

// Brings a longitude into [-pi, pi]. Huge inputs are reduced in steps whose
// divisors keep the whole-turn count representable; the count is kept in a
// double here (truncated exactly like an integer would be) so that no cast can
// overflow. Gives up after five rounds, as the cartographic package does.
double adjustLongitude(double x) {
    for (int count = 0; count < 5; ++count) {
        if (std::fabs(x) <= kPi)
            break;
        if (std::trunc(std::fabs(x / kPi)) < 2.0) {
            x -= sign(x) * kTwoPi;
        } else if (std::trunc(std::fabs(x / kTwoPi)) < kMaxLong) {
            x -= std::trunc(x / kTwoPi) * kTwoPi;
        } else if (std::trunc(std::fabs(x / (kMaxLong * kTwoPi))) < kMaxLong) {
            x -= std::trunc(x / (kMaxLong * kTwoPi)) * (kTwoPi * kMaxLong);
        } else if (std::trunc(std::fabs(x / (kDblLong * kTwoPi))) < kMaxLong) {
            x -= std::trunc(x / (kDblLong * kTwoPi)) * (kTwoPi * kDblLong);
        } else {
            x -= sign(x) * kTwoPi;
        }
    }
    return x;
}

double e0fn(double x) { return 1.0 - 0.25 * x * (1.0 + x / 16.0 * (3.0 + 1.25 * x)); }
double e1fn(double x) { return 0.375 * x * (1.0 + 0.25 * x * (1.0 + 0.46875 * x)); }
double e2fn(double x) { return 0.05859375 * x * x * (1.0 + 0.75 * x); }
double e3fn(double x) { return x * x * x * (35.0 / 3072.0); }

// Meridian distance on the unit ellipsoid.
double mlfn(double e0, double e1, double e2, double e3, double phi) {
    return e0 * phi - e1 * std::sin(2.0 * phi) + e2 * std::sin(4.0 * phi) - e3 * std::sin(6.0 * phi);
}

bool zoneValid(long zone) { return zone != 0 && zone >= -60 && zone <= 60; }

// Everything but the spherical flag, which the two set-ups treat differently.
void setUp(Parameters& p, double a, double b, double k0, long zone) {
    p.rMajor = a;
    p.rMinor = b;
    p.scaleFactor = k0;
    p.latOrigin = 0.0;
    p.lonCenter = (6.0 * static_cast<double>(zone < 0 ? -zone : zone) - 183.0) * kDegToRad;
    p.falseEasting = 500000.0;
    p.falseNorthing = zone < 0 ? 10000000.0 : 0.0;
    const double ratio = b / a;
    p.es = 1.0 - ratio * ratio;
    p.e0 = e0fn(p.es);
    p.e1 = e1fn(p.es);
    p.e2 = e2fn(p.es);
    p.e3 = e3fn(p.es);
    p.ml0 = a * mlfn(p.e0, p.e1, p.e2, p.e3, p.latOrigin);
    p.esp = p.es / (1.0 - p.es);
}

}  // namespace

int utmTools::utmforint(double a, double b, double k0, long zone) {
    if (!zoneValid(zone))
        return 11;
    setUp(forwardParams, a, b, k0, zone);
    // Only ever switched on: once the forward conversion was set up for a sphere
    // it keeps the spherical formulas, as the cartographic package did.
    if (forwardParams.es < 0.00001)
        forwardParams.spherical = true;
    return 0;
}

int utmTools::utminvint(double a, double b, double k0, long zone) {
    if (!zoneValid(zone))
        return 11;
    setUp(inverseParams, a, b, k0, zone);
    inverseParams.spherical = inverseParams.es < 0.00001;
    return 0;
}

int utmTools::utmfor(double longitude, double latitude, double* x, double* y) {
    const Parameters& p = forwardParams;
    const double deltaLon = adjustLongitude(longitude - p.lonCenter);
    const double sinPhi = std::sin(latitude);
    const double cosPhi = std::cos(latitude);

    if (p.spherical) {
        const double b = cosPhi * std::sin(deltaLon);
        if (std::fabs(std::fabs(b) - 1.0) < 0.0000000001)
            return 93;
        *x = 0.5 * p.rMajor * p.scaleFactor * std::log((1.0 + b) / (1.0 - b));
        // The quotient is at most 1 in exact arithmetic but rounds above it for
        // many points on the equator; clamp it so they map to y = 0, not NaN.
        const double ratio = cosPhi * std::cos(deltaLon) / std::sqrt(1.0 - b * b);
        double con = std::acos(ratio > 1.0 ? 1.0 : (ratio < -1.0 ? -1.0 : ratio));
        if (latitude < 0.0)
            con = -con;
        *y = p.rMajor * p.scaleFactor * (con - p.latOrigin);
        return 0;
    }

    const double al = cosPhi * deltaLon;
    const double als = al * al;
    const double c = p.esp * cosPhi * cosPhi;
    const double tq = std::tan(latitude);
    const double t = tq * tq;
    const double con = 1.0 - p.es * sinPhi * sinPhi;
    const double n = p.rMajor / std::sqrt(con);
    const double ml = p.rMajor * mlfn(p.e0, p.e1, p.e2, p.e3, latitude);

    *x = p.scaleFactor * n * al *
             (1.0 + als / 6.0 *
                        (1.0 - t + c + als / 20.0 * (5.0 - 18.0 * t + t * t + 72.0 * c - 58.0 * p.esp))) +
         p.falseEasting;
    *y = p.scaleFactor *
             (ml - p.ml0 +
              n * tq *
                  (als * (0.5 + als / 24.0 *
                                    (5.0 - t + 9.0 * c + 4.0 * c * c +
                                     als / 30.0 * (61.0 - 58.0 * t + t * t + 600.0 * c - 330.0 * p.esp))))) +
         p.falseNorthing;
    return 0;
}

int utmTools::utmfor_degrees(double longitude, double latitude, double* x, double* y) {
    return utmfor(longitude * kDegToRad, latitude * kDegToRad, x, y);
}

int utmTools::utminv(double x, double y, double* longitude, double* latitude) {
    const Parameters& p = inverseParams;

    if (p.spherical) {
        const double f = std::exp(x / (p.rMajor * p.scaleFactor));
        const double g = 0.5 * (f - 1.0 / f);
        const double temp = p.latOrigin + y / (p.rMajor * p.scaleFactor);
        const double h = std::cos(temp);
        const double con = std::sqrt((1.0 - h * h) / (1.0 + g * g));
        *latitude = asinz(con);
        if (temp < 0.0)
            *latitude = -*latitude;
        if (g == 0.0 && h == 0.0)
            *longitude = p.lonCenter;
        else
            *longitude = adjustLongitude(std::atan2(g, h) + p.lonCenter);
        return 0;
    }

    x -= p.falseEasting;
    y -= p.falseNorthing;

    const double con = (p.ml0 + y / p.scaleFactor) / p.rMajor;
    double phi = con;
    for (int i = 0;; ++i) {
        const double deltaPhi =
            (con + p.e1 * std::sin(2.0 * phi) - p.e2 * std::sin(4.0 * phi) + p.e3 * std::sin(6.0 * phi)) / p.e0 -
            phi;
        phi += deltaPhi;
        if (std::fabs(deltaPhi) <= kEpsilon)
            break;
        // Also catches a NaN step, which never compares as small.
        if (i >= kMaxIterations)
            return 95;
    }

    if (std::fabs(phi) < kHalfPi) {
        const double sinPhi = std::sin(phi);
        const double cosPhi = std::cos(phi);
        const double tanPhi = std::tan(phi);
        const double c = p.esp * cosPhi * cosPhi;
        const double cs = c * c;
        const double t = tanPhi * tanPhi;
        const double ts = t * t;
        const double conPhi = 1.0 - p.es * sinPhi * sinPhi;
        const double n = p.rMajor / std::sqrt(conPhi);
        const double r = n * (1.0 - p.es) / conPhi;
        const double d = x / (n * p.scaleFactor);
        const double ds = d * d;
        *latitude = phi - (n * tanPhi * ds / r) *
                              (0.5 - ds / 24.0 *
                                         (5.0 + 3.0 * t + 10.0 * c - 4.0 * cs - 9.0 * p.esp -
                                          ds / 30.0 * (61.0 + 90.0 * t + 298.0 * c + 45.0 * ts - 252.0 * p.esp - 3.0 * cs)));
        *longitude = adjustLongitude(
            p.lonCenter +
            (d * (1.0 - ds / 6.0 *
                            (1.0 + 2.0 * t + c - ds / 20.0 * (5.0 - 2.0 * c + 28.0 * t - 3.0 * cs + 8.0 * p.esp + 24.0 * ts))) /
             cosPhi));
    } else {
        *latitude = kHalfPi * sign(y);
        *longitude = p.lonCenter;
    }
    return 0;
}

int utmTools::utminv_degrees(double x, double y, double* longitude, double* latitude) {
    const int status = utminv(x, y, longitude, latitude);
    // A failed conversion wrote nothing; leave the caller's variables alone.
    if (status == 0) {
        *longitude *= kRadToDeg;
        *latitude *= kRadToDeg;
    }
    return status;
}

utmTools& utmTools::operator=(const utmTools&) {
    return *this;
}
