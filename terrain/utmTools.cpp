#include "terrain/utmTools.h"
#include "support/MathConstants.h"

#include <cmath>

namespace {

constexpr double kDegToRad = math::pi / 180.0;
constexpr double kRadToDeg = 180.0 / math::pi;
constexpr double kMaxLong = 2147483647.0;
constexpr double kDblLong = 4.61168601e18;

// How far from the central meridian the ellipsoidal series still mean
// something. A zone reaches 3 degrees, its neighbours 9.
constexpr double kReach = 15.0 * kDegToRad;
// x / (N k0) a little beyond that reach at the equator: larger values are no
// point of this zone's neighbourhood and could fold back into it.
constexpr double kReachD = 0.35;
constexpr int kOutside = 96;

UtmProjection forwardParams;
UtmProjection inverseParams;

double sign(double x)
{
    return x < 0.0 ? -1.0 : 1.0;
}

double asinz(double x)
{
    if (std::fabs(x) > 1.0)
        x = x > 1.0 ? 1.0 : -1.0;
    return std::asin(x);
}

// Brings a longitude into [-pi, pi]. Huge inputs are reduced in steps whose
// divisors keep the whole-turn count representable; the count is kept in a
// double here (truncated exactly like an integer would be) so that no cast can
// overflow. Gives up after five rounds, as the cartographic package does.
double adjustLongitude(double x)
{
    for (int count = 0; count < 5; ++count) {
        if (std::fabs(x) <= math::pi)
            break;
        if (std::trunc(std::fabs(x / math::pi)) < 2.0) {
            x -= sign(x) * math::twoPi;
        } else if (std::trunc(std::fabs(x / math::twoPi)) < kMaxLong) {
            x -= std::trunc(x / math::twoPi) * math::twoPi;
        } else if (std::trunc(std::fabs(x / (kMaxLong * math::twoPi))) < kMaxLong) {
            x -= std::trunc(x / (kMaxLong * math::twoPi)) * (math::twoPi * kMaxLong);
        } else if (std::trunc(std::fabs(x / (kDblLong * math::twoPi))) < kMaxLong) {
            x -= std::trunc(x / (kDblLong * math::twoPi)) * (math::twoPi * kDblLong);
        } else {
            x -= sign(x) * math::twoPi;
        }
    }
    return x;
}

// Longitudes that need no adjusting, which is nearly all of them, stay inline.
inline double adjustedLongitude(double x)
{
    return std::fabs(x) <= math::pi ? x : adjustLongitude(x);
}

// An angle within a few turns of zero reduced to its nearest quadrant: k
// quarter turns (a whole number, as a double) and the sine and cosine of what
// is left, r in [-pi/4, pi/4]. pi/2 is taken in two parts; the Taylor series'
// next term is below 1e-19. No branch and no library call, so the batch
// inverse can take two points at a time through it.
struct QuadrantSinCos {
    double k, sine, cosine;
};
inline QuadrantSinCos reducedSinCos(double a)
{
    constexpr double kTwoOverPi = 0.63661977236758134308;
    constexpr double kHalfPiHigh = 1.57079632673412561417; // pi/2 to 33 bits
    constexpr double kHalfPiLow = 6.07710050650619224932e-11;
    // Round to the nearest quadrant by adding and taking away 1.5 * 2^52
    // (exact for the small angles this takes), no library call.
    constexpr double kRound = 6755399441055744.0;
    const double k = (a * kTwoOverPi + kRound) - kRound;
    const double r = (a - k * kHalfPiHigh) - k * kHalfPiLow;
    // The series in z = r^2, evaluated in pairs (Estrin) to keep the chain short.
    const double z = r * r;
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double z8 = z4 * z4;
    const double sr = r *
        (((1.0 - z * (1.0 / 6)) + z2 * (1.0 / 120 - z * (1.0 / 5040))) +
         z4 * ((1.0 / 362880 - z * (1.0 / 39916800)) + z2 * (1.0 / 6227020800.0 - z * (1.0 / 1307674368000.0))) +
         z8 * (1.0 / 355687428096000.0));
    const double cr = ((1.0 - z * 0.5) + z2 * (1.0 / 24 - z * (1.0 / 720))) +
        z4 * ((1.0 / 40320 - z * (1.0 / 3628800)) + z2 * (1.0 / 479001600 - z * (1.0 / 87178291200.0))) +
        z8 * (1.0 / 20922789888000.0);
    return {k, sr, cr};
}

// sin and cos of an angle within a few turns of zero, to the last bit or so,
// without the library call (the inverse needs one pair per point).
inline void sinCosSmall(double a, double& sine, double& cosine)
{
    const auto [k, sr, cr] = reducedSinCos(a);
    switch (static_cast<int>(k) & 3) {
    case 0:
        sine = sr;
        cosine = cr;
        break;
    case 1:
        sine = cr;
        cosine = -sr;
        break;
    case 2:
        sine = -sr;
        cosine = -cr;
        break;
    default:
        sine = -cr;
        cosine = sr;
        break;
    }
}

// The meridian distance's series in es, to es^4: the classic three terms
// stop at es^3 and leave a millimetre of error at high latitudes.
double e0fn(double x)
{
    return 1.0 - 0.25 * x * (1.0 + x / 16.0 * (3.0 + 1.25 * x + x * x * (175.0 / 256.0)));
}
double e1fn(double x)
{
    return 0.375 * x * (1.0 + 0.25 * x * (1.0 + 0.46875 * x + x * x * (35.0 / 128.0)));
}
double e2fn(double x)
{
    return 0.05859375 * x * x * (1.0 + 0.75 * x + x * x * (35.0 / 64.0));
}
double e3fn(double x)
{
    return x * x * x * (35.0 / 3072.0) * (1.0 + 1.25 * x);
}
double e4fn(double x)
{
    return x * x * x * x * (315.0 / 131072.0);
}

// Meridian distance on the unit ellipsoid.
double mlfn(const UtmProjection& p, double phi)
{
    return p.e0 * phi - p.e1 * std::sin(2.0 * phi) + p.e2 * std::sin(4.0 * phi) - p.e3 * std::sin(6.0 * phi) +
        p.e4 * std::sin(8.0 * phi);
}

bool zoneValid(long zone)
{
    return zone != 0 && zone >= -60 && zone <= 60;
}

} // namespace

int UtmProjection::init(double a, double b, double k0, long zone)
{
    if (!zoneValid(zone))
        return 11;
    rMajor = a;
    rMinor = b;
    scaleFactor = k0;
    latOrigin = 0.0;
    lonCenter = (6.0 * static_cast<double>(zone < 0 ? -zone : zone) - 183.0) * kDegToRad;
    falseEasting = 500000.0;
    falseNorthing = zone < 0 ? 10000000.0 : 0.0;
    const double ratio = b / a;
    es = 1.0 - ratio * ratio;
    e0 = e0fn(es);
    e1 = e1fn(es);
    e2 = e2fn(es);
    e3 = e3fn(es);
    e4 = e4fn(es);
    ml0 = a * mlfn(*this, latOrigin);
    esp = es / (1.0 - es);
    // The footpoint latitude phi(mu), the root of e0 phi - e1 sin 2phi +
    // e2 sin 4phi - e3 sin 6phi = e0 mu, less mu is odd and of period pi: a
    // short sine series in 2mu, 4mu, ... Its coefficients are taken from the
    // root itself at 64 points (a discrete sine transform), so the inverse
    // meets the forward conversion's own meridian distance without iterating;
    // they fall by a factor of some 600 per term, five reach the last bit.
    {
        constexpr int kPoints = 64;
        double coefficients[5] = {};
        for (int j = 0; j < kPoints; ++j) {
            const double mu = math::pi * j / kPoints;
            double phi = mu;
            // Each round gains more than two digits (the step shrinks by es).
            for (int i = 0; i < 10; ++i)
                phi = (e0 * mu + e1 * std::sin(2.0 * phi) - e2 * std::sin(4.0 * phi) + e3 * std::sin(6.0 * phi) -
                       e4 * std::sin(8.0 * phi)) /
                    e0;
            for (int k = 0; k < 5; ++k)
                coefficients[k] += 2.0 / kPoints * (phi - mu) * std::sin(2.0 * (k + 1) * mu);
        }
        f2 = coefficients[0];
        f4 = coefficients[1];
        f6 = coefficients[2];
        f8 = coefficients[3];
        f10 = coefficients[4];
    }
    invE0 = 1.0 / e0;
    invAK0 = 1.0 / (a * k0);
    invOneMinusEs = 1.0 / (1.0 - es);
    spherical = es < 0.00001;
    return 0;
}

int UtmProjection::forward(double longitude, double latitude, double* x, double* y) const
{
    const UtmProjection& p = *this;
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

    // The series only hold near the central meridian (NaN fails here too).
    if (!(std::fabs(deltaLon) <= kReach))
        return kOutside;

    const double al = cosPhi * deltaLon;
    const double als = al * al;
    const double c = p.esp * cosPhi * cosPhi;
    const double tq = std::tan(latitude);
    const double t = tq * tq;
    const double con = 1.0 - p.es * sinPhi * sinPhi;
    const double n = p.rMajor / std::sqrt(con);
    const double ml = p.rMajor * mlfn(p, latitude);

    // One term more than the classic series in each coordinate (A^7 in x, A^8
    // in y): without them the error reaches a millimetre at the zone's edge.
    const double t3 = t * t * t;
    *x = p.scaleFactor * n * al *
            (1.0 +
             als / 6.0 *
                 (1.0 - t + c +
                  als / 20.0 *
                      (5.0 - 18.0 * t + t * t + 72.0 * c - 58.0 * p.esp +
                       als / 42.0 * (61.0 - 479.0 * t + 179.0 * t * t - t3)))) +
        p.falseEasting;
    *y = p.scaleFactor *
            (ml - p.ml0 +
             n * tq *
                 (als *
                  (0.5 +
                   als / 24.0 *
                       (5.0 - t + 9.0 * c + 4.0 * c * c +
                        als / 30.0 *
                            (61.0 - 58.0 * t + t * t + 600.0 * c - 330.0 * p.esp +
                             als / 56.0 * (1385.0 - 3111.0 * t + 543.0 * t * t - t3)))))) +
        p.falseNorthing;
    return 0;
}

namespace {

// One point of the inverse conversion; inlined into both the single and the
// batch form.
[[gnu::always_inline]] inline int inverseOne(const UtmProjection& p, double x, double y, double* longitude,
                                             double* latitude)
{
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

    // The footpoint latitude from its sine series in mu (see init), from a
    // single sine and cosine: the multiple angles follow from them, and so do
    // sin phi and cos phi, phi being mu plus a correction below 0.006 rad
    // whose sine and cosine short series give to the last bit. Divisions are
    // few: the set keeps the reciprocals it needs.
    const double con = p.ml0 / p.rMajor + y * p.invAK0;
    const double mu = con * p.invE0;
    // Far beyond the poles mu is no angle to reduce; the library takes it.
    double s1, c1;
    if (std::fabs(mu) < 8.0) {
        sinCosSmall(mu, s1, c1);
    } else {
        s1 = std::sin(mu);
        c1 = std::cos(mu);
    }
    const double s2 = 2.0 * s1 * c1;
    const double c2 = 1.0 - 2.0 * s1 * s1;
    const double s4 = 2.0 * s2 * c2;
    const double c4 = 1.0 - 2.0 * s2 * s2;
    const double s6 = s4 * c2 + c4 * s2;
    const double s8 = 2.0 * s4 * c4;
    const double c8 = 1.0 - 2.0 * s4 * s4;
    const double s10 = s8 * c2 + c8 * s2;
    const double delta = (p.f2 * s2 + p.f4 * s4) + (p.f6 * s6 + (p.f8 * s8 + p.f10 * s10));
    const double phi = mu + delta;
    // Not a number anywhere on the way: no latitude to converge to.
    if (!std::isfinite(phi))
        return 95;
    const double dd = delta * delta;
    const double sinDelta = delta * (1.0 - dd * (1.0 / 6.0) * (1.0 - dd * (1.0 / 20.0)));
    const double cosDelta = 1.0 - dd * 0.5 * (1.0 - dd * (1.0 / 12.0) * (1.0 - dd * (1.0 / 30.0)));

    if (std::fabs(phi) < math::halfPi) {
        const double sinPhi = s1 * cosDelta + c1 * sinDelta;
        const double cosPhi = c1 * cosDelta - s1 * sinDelta;
        const double secPhi = 1.0 / cosPhi;
        const double tanPhi = sinPhi * secPhi;
        const double c = p.esp * cosPhi * cosPhi;
        const double cs = c * c;
        const double t = tanPhi * tanPhi;
        const double ts = t * t;
        const double conPhi = 1.0 - p.es * sinPhi * sinPhi;
        // D = x / (N k0) with N = a / sqrt(conPhi); N / R = conPhi / (1 - es).
        const double d = x * std::sqrt(conPhi) * p.invAK0;
        if (!(std::fabs(d) <= kReachD))
            return kOutside;
        const double ds = d * d;
        const double deltaLon = d * secPhi *
            (1.0 -
             ds * (1.0 / 6.0) *
                 (1.0 + 2.0 * t + c -
                  ds * (1.0 / 20.0) *
                      (5.0 - 2.0 * c + 28.0 * t - 3.0 * cs + 8.0 * p.esp + 24.0 * ts -
                       ds * (1.0 / 42.0) * (61.0 + 662.0 * t + 1320.0 * ts + 720.0 * ts * t))));
        if (!(std::fabs(deltaLon) <= kReach))
            return kOutside;
        *latitude = phi -
            (tanPhi * ds * conPhi * p.invOneMinusEs) *
                (0.5 -
                 ds * (1.0 / 24.0) *
                     (5.0 + 3.0 * t + 10.0 * c - 4.0 * cs - 9.0 * p.esp -
                      ds * (1.0 / 30.0) *
                          (61.0 + 90.0 * t + 298.0 * c + 45.0 * ts - 252.0 * p.esp - 3.0 * cs -
                           ds * (1.0 / 56.0) * (1385.0 + 3633.0 * t + 4095.0 * ts + 1575.0 * ts * t))));
        *longitude = adjustedLongitude(p.lonCenter + deltaLon);
    } else {
        *latitude = math::halfPi * sign(y);
        *longitude = p.lonCenter;
    }
    return 0;
}

} // namespace

int UtmProjection::inverse(double x, double y, double* longitude, double* latitude) const
{
    return inverseOne(*this, x, y, longitude, latitude);
}

std::size_t UtmProjection::inverse(std::size_t count, const double* x, const double* y, double* longitude,
                                   double* latitude) const
{
    std::size_t failed = 0;
    auto one = [&](std::size_t i) {
        if (inverseOne(*this, x[i], y[i], &longitude[i], &latitude[i]) != 0) {
            longitude[i] = latitude[i] = std::nan("");
            ++failed;
        }
    };
    if (spherical) {
        for (std::size_t i = 0; i < count; ++i)
            one(i);
        return failed;
    }
    // The common case (inside the zone's reach, away from the poles) without a
    // branch, so that the compiler can take two points at a time: every value
    // is computed, the quadrant of mu chosen by selection, sqrt(1 - es sin^2)
    // by its series. Points outside that case are flagged and done again one
    // by one, which decides their status exactly as a single call does.
    // Parameters are copied so that no store can be taken to change them.
    const double easting0 = falseEasting, northing0 = falseNorthing, base = ml0 / rMajor, perMetre = invAK0,
                 perE0 = invE0, c2f = f2, c4f = f4, c6f = f6, c8f = f8, ecc = es, ecc2 = esp,
                 perOneMinusEs = invOneMinusEs, lon0 = lonCenter;
    constexpr std::size_t kBlock = 512;
    double redo[kBlock];
    for (std::size_t start = 0; start < count; start += kBlock) {
        const std::size_t n = count - start < kBlock ? count - start : kBlock;
        const double* __restrict xs = x + start;
        const double* __restrict ys = y + start;
        double* __restrict lonOut = longitude + start;
        double* __restrict latOut = latitude + start;
        for (std::size_t i = 0; i < n; ++i) {
            const double xe = xs[i] - easting0;
            const double mu = (base + (ys[i] - northing0) * perMetre) * perE0;
            const auto [k, sr, cr] = reducedSinCos(mu);
            // Quadrants -1, 0 and 1 only: |mu| below 3/4 pi (flagged otherwise).
            const double s1 = k > 0.5 ? cr : (k < -0.5 ? -cr : sr);
            const double c1 = k > 0.5 ? -sr : (k < -0.5 ? sr : cr);
            const double s2 = 2.0 * s1 * c1;
            const double c2 = 1.0 - 2.0 * s1 * s1;
            const double s4 = 2.0 * s2 * c2;
            const double c4 = 1.0 - 2.0 * s2 * s2;
            const double s6 = s4 * c2 + c4 * s2;
            const double s8 = 2.0 * s4 * c4;
            // The sin 10mu term is below a nanometre: left out here.
            const double delta = (c2f * s2 + c4f * s4) + (c6f * s6 + c8f * s8);
            const double phi = mu + delta;
            const double dd = delta * delta;
            const double sinDelta = delta * (1.0 - dd * (1.0 / 6.0) * (1.0 - dd * (1.0 / 20.0)));
            const double cosDelta = 1.0 - dd * 0.5 * (1.0 - dd * (1.0 / 12.0) * (1.0 - dd * (1.0 / 30.0)));
            const double sinPhi = s1 * cosDelta + c1 * sinDelta;
            const double cosPhi = c1 * cosDelta - s1 * sinDelta;
            const double secPhi = 1.0 / cosPhi;
            const double tanPhi = sinPhi * secPhi;
            const double c = ecc2 * cosPhi * cosPhi;
            const double cs = c * c;
            const double t = tanPhi * tanPhi;
            const double ts = t * t;
            const double w = ecc * sinPhi * sinPhi; // at most es: the series below ends far under the last bit
            const double conPhi = 1.0 - w;
            const double root = 1.0 -
                w *
                    (0.5 +
                     w *
                         (0.125 +
                          w * (0.0625 + w * (0.0390625 + w * (0.02734375 + w * (0.0205078125 + w * 0.01611328125))))));
            const double d = xe * root * perMetre;
            const double ds = d * d;
            const double deltaLon = d * secPhi *
                (1.0 -
                 ds * (1.0 / 6.0) *
                     (1.0 + 2.0 * t + c -
                      ds * (1.0 / 20.0) *
                          (5.0 - 2.0 * c + 28.0 * t - 3.0 * cs + 8.0 * ecc2 + 24.0 * ts -
                           ds * (1.0 / 42.0) * (61.0 + 662.0 * t + 1320.0 * ts + 720.0 * ts * t))));
            const double lat = phi -
                (tanPhi * ds * conPhi * perOneMinusEs) *
                    (0.5 -
                     ds * (1.0 / 24.0) *
                         (5.0 + 3.0 * t + 10.0 * c - 4.0 * cs - 9.0 * ecc2 -
                          ds * (1.0 / 30.0) *
                              (61.0 + 90.0 * t + 298.0 * c + 45.0 * ts - 252.0 * ecc2 - 3.0 * cs -
                               ds * (1.0 / 56.0) * (1385.0 + 3633.0 * t + 4095.0 * ts + 1575.0 * ts * t))));
            const double lon = lon0 + deltaLon;
            lonOut[i] = lon;
            latOut[i] = lat;
            // NaN fails every test here too.
            const bool common = std::fabs(mu) < 2.3 && std::fabs(phi) < math::halfPi && std::fabs(d) <= kReachD &&
                std::fabs(deltaLon) <= kReach && std::fabs(lon) <= math::pi;
            redo[i] = common ? 0.0 : 1.0;
        }
        for (std::size_t i = 0; i < n; ++i)
            if (redo[i] != 0.0)
                one(start + i);
    }
    return failed;
}

int utmTools::utmforint(double a, double b, double k0, long zone)
{
    // Once the forward conversion was set up for a sphere it keeps the
    // spherical formulas, as the cartographic package did.
    const bool wasSpherical = forwardParams.spherical;
    const int status = forwardParams.init(a, b, k0, zone);
    forwardParams.spherical = forwardParams.spherical || wasSpherical;
    return status;
}

int utmTools::utminvint(double a, double b, double k0, long zone)
{
    return inverseParams.init(a, b, k0, zone);
}

int utmTools::utmfor(double longitude, double latitude, double* x, double* y)
{
    return forwardParams.forward(longitude, latitude, x, y);
}

int utmTools::utmfor_degrees(double longitude, double latitude, double* x, double* y)
{
    return utmfor(longitude * kDegToRad, latitude * kDegToRad, x, y);
}

int utmTools::utminv(double x, double y, double* longitude, double* latitude)
{
    return inverseParams.inverse(x, y, longitude, latitude);
}

int utmTools::utminv_degrees(double x, double y, double* longitude, double* latitude)
{
    const int status = utminv(x, y, longitude, latitude);
    // A failed conversion wrote nothing; leave the caller's variables alone.
    if (status == 0) {
        *longitude *= kRadToDeg;
        *latitude *= kRadToDeg;
    }
    return status;
}

utmTools& utmTools::operator=(const utmTools&)
{
    return *this;
}
