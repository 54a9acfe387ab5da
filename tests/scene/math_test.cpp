// Vectors, quaternions, matrices and the random range.
#include "scene/CDoubleQuaternion.h"
#include "scene/Matrix4d.h"
#include "scene/Random.h"
#include "scene/Vector3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr double pi = std::numbers::pi;
// The default tolerance suits values drawn from [−2, 2] and the products of a few of them.
constexpr double kTol = 1e-12;

void expectNear(const Vector3d& actual, const Vector3d& expected, double tol = kTol)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

void expectNear(const CDoubleQuaternion& actual, const CDoubleQuaternion& expected, double tol = kTol)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
    EXPECT_NEAR(actual.w, expected.w, tol);
}

// The textbook Hamilton product, sixteen multiplications, as the reference the
// factorised product must agree with.
CDoubleQuaternion hamilton(const CDoubleQuaternion& p, const CDoubleQuaternion& q)
{
    // The braces list x, y, z, w with the scalar part last, matching {0, 0, 0, 1} as the identity
    // below.
    return {p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y, p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
            p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
}

// q v q* computed with the reference product: rotation by q without using any of
// the closed-form axis formulas under test.
Vector3d sandwich(const CDoubleQuaternion& q, const Vector3d& v)
{
    // The vector goes in as a quaternion with w = 0. The conjugate acts as the inverse only for
    // unit q, which is why the callers pass unit quaternions.
    const CDoubleQuaternion r = hamilton(hamilton(q, {v.x, v.y, v.z, 0.0}), q.conjugate());
    return {r.x, r.y, r.z};
}

// The fixed seed gives every run the same draws. Each test builds its own source, so its values do
// not depend on which tests ran before it.
struct RandomSource {
    std::mt19937 gen{12345};
    std::uniform_real_distribution<double> dist{-2.0, 2.0};
    double operator()() { return dist(gen); }
    // The four components come straight from the range, so the length is arbitrary; this tests
    // formulas that must hold for any length.
    CDoubleQuaternion quaternion() { return {(*this)(), (*this)(), (*this)(), (*this)()}; }
    CDoubleQuaternion unitQuaternion()
    {
        CDoubleQuaternion q = quaternion();
        q.normalize();
        return q;
    }
    // Only rows 0 to 2 of the four columns are drawn, so the bottom row stays as it was when the
    // matrix was default-constructed.
    Matrix4d affine()
    {
        Matrix4d m;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 3; ++r)
                m.at(r, c) = (*this)();
        return m;
    }
};

// Full 4 x 4 product as the reference for the affine product.
Matrix4d fullProduct(const Matrix4d& a, const Matrix4d& b)
{
    Matrix4d out;
    // This is a plain triple loop over every row, including the bottom one, with no affine
    // shortcut.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += a.at(r, k) * b.at(k, c);
            out.at(r, c) = s;
        }
    return out;
}

} // namespace

TEST(Vector3d, NormalizingGivesUnitLengthAndLeavesZeroAlone)
{
    struct Case {
        Vector3d in;
        Vector3d expected;
    };
    // The cases include a zero vector that must stay zero rather than become NaN, a tiny one at
    // 1e-100, and a large one at 1.5e11.
    const Case cases[] = {
        {{3.0, 4.0, 0.0}, {0.6, 0.8, 0.0}},    {{0.0, 0.0, -2.5}, {0.0, 0.0, -1.0}},
        {{1e-100, 0.0, 0.0}, {1.0, 0.0, 0.0}}, {{1.5e11, -1.5e11, 0.0}, {std::sqrt(0.5), -std::sqrt(0.5), 0.0}},
        {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << ", " << c.in.y << ", " << c.in.z);
        const Vector3d n = c.in.normalized();
        EXPECT_FALSE(std::isnan(n.x) || std::isnan(n.y) || std::isnan(n.z));
        expectNear(n, c.expected);
        Vector3d inPlace = c.in;
        inPlace.normalize();
        // The in-place form and the returning form must agree bit for bit.
        EXPECT_EQ(inPlace, n);
    }
}

TEST(Vector3d, ArithmeticAndProducts)
{
    const Vector3d a(1.0, 2.0, 3.0);
    const Vector3d b(-4.0, 0.5, 2.0);
    EXPECT_EQ(a + b, Vector3d(-3.0, 2.5, 5.0));
    EXPECT_EQ(a - b, Vector3d(5.0, 1.5, 1.0));
    EXPECT_EQ(-a, Vector3d(-1.0, -2.0, -3.0));
    EXPECT_EQ(a * 2.0, Vector3d(2.0, 4.0, 6.0));
    expectNear(a / 4.0, {0.25, 0.5, 0.75});
    EXPECT_DOUBLE_EQ(a.dot(b), -4.0 + 1.0 + 6.0);
    EXPECT_DOUBLE_EQ(a.lengthSquared(), 14.0);
    EXPECT_DOUBLE_EQ(a.length(), std::sqrt(14.0));
    // Right-handed: x × y = z.
    EXPECT_EQ(Vector3d(1, 0, 0).cross({0, 1, 0}), Vector3d(0, 0, 1));
    // Here a × b = (2.5, −14, 8.5), and its dot product with a is 2.5 − 28 + 25.5 = 0 exactly.
    EXPECT_DOUBLE_EQ(a.cross(b).dot(a), 0.0);
}

TEST(CDoubleQuaternion, FromAxisAngleAndItsAxes)
{
    const double h = std::sqrt(0.5);
    struct Case {
        const char* what;
        Vector3d axis;
        double angle;
        CDoubleQuaternion q;
        Vector3d ax, ay, az;
    };
    // Each q is (axis·sin(angle/2), cos(angle/2)). For example, a quarter turn about z gives
    // sin(π/4) = cos(π/4) = h on z and w. The axis columns are the images of x, y and z under that
    // rotation.
    const Case cases[] = {
        {"zero angle", {0, 1, 0}, 0.0, {0, 0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"half turn about y", {0, 1, 0}, pi, {0, 1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {"quarter about z", {0, 0, 1}, pi / 2, {0, 0, h, h}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
        {"quarter about x", {1, 0, 0}, pi / 2, {h, 0, 0, h}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {"quarter about y", {0, 1, 0}, pi / 2, {0, h, 0, h}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {"negative quarter about y", {0, 1, 0}, -pi / 2, {0, -h, 0, h}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CDoubleQuaternion q = CDoubleQuaternion::fromAxisAngle(c.axis, c.angle);
        expectNear(q, c.q);
        expectNear(q.axisX(), c.ax);
        expectNear(q.axisY(), c.ay);
        expectNear(q.axisZ(), c.az);
        // backward() must be the negated image of z.
        expectNear(q.backward(), -c.az);
    }
}

TEST(CDoubleQuaternion, IdentitiesHold)
{
    RandomSource rnd;
    const CDoubleQuaternion id;
    for (int i = 0; i < 20; ++i) {
        const CDoubleQuaternion q = rnd.quaternion();
        expectNear(CDoubleQuaternion::multiply(id, q), q);
        expectNear(CDoubleQuaternion::multiply(q, id), q);
        // A quaternion times its inverse is the identity, whatever its length.
        expectNear(CDoubleQuaternion::multiply(q, q.inverse()), id);
        expectNear(CDoubleQuaternion::multiply(q.inverse(), q), id);
        CDoubleQuaternion n = q;
        n.normalize();
        EXPECT_NEAR(n.normSquared(), 1.0, kTol);
        // Once normalised, the inverse and the conjugate coincide.
        expectNear(n.inverse(), n.conjugate());
        expectNear(q / 2.0, {q.x * 0.5, q.y * 0.5, q.z * 0.5, q.w * 0.5});
    }
}

TEST(CDoubleQuaternion, FactorisedProductEqualsHamiltonProduct)
{
    RandomSource rnd;
    for (int i = 0; i < 200; ++i) {
        const CDoubleQuaternion p = rnd.quaternion();
        const CDoubleQuaternion q = rnd.quaternion();
        // There are 200 pairs of non-unit quaternions with components up to 2 in size. The
        // factorised product may differ from the 16-term sum only by rounding.
        expectNear(CDoubleQuaternion::multiply(p, q), hamilton(p, q), 1e-12);
    }
}

TEST(CDoubleQuaternion, RotationsAgreeWithTheSandwichProduct)
{
    RandomSource rnd;
    for (int i = 0; i < 50; ++i) {
        const CDoubleQuaternion p = rnd.unitQuaternion();
        const CDoubleQuaternion q = rnd.unitQuaternion();
        const Vector3d v(rnd(), rnd(), rnd());
        expectNear(q.axisX(), sandwich(q, {1, 0, 0}));
        expectNear(q.axisY(), sandwich(q, {0, 1, 0}));
        expectNear(q.axisZ(), sandwich(q, {0, 0, 1}));
        expectNear(q.rotate(v), sandwich(q, v));
        // The matrix form must rotate the same way as the quaternion itself.
        expectNear(q.toMatrix().transformPoint(v), sandwich(q, v));
        // p·q applies q first, then p.
        expectNear(CDoubleQuaternion::multiply(p, q).rotate(v), p.rotate(q.rotate(v)));
    }
}

TEST(CDoubleQuaternion, ToMatrixLayout)
{
    // The identity quaternion must give exactly the identity matrix.
    const Matrix4d identity = CDoubleQuaternion().toMatrix();
    EXPECT_EQ(identity, Matrix4d::identity());
    EXPECT_EQ(identity.transformPoint({1, 2, 3}), Vector3d(1, 2, 3));

    // Columns hold the rotated axes; the bottom row and translation are clean.
    const CDoubleQuaternion q = CDoubleQuaternion::fromAxisAngle(Vector3d(1, 2, 2) / 3.0, 0.7);
    const Matrix4d m = q.toMatrix();
    const Vector3d axes[3] = {q.axisX(), q.axisY(), q.axisZ()};
    for (int c = 0; c < 3; ++c) {
        // Storage is column-major: flat index 4c + r holds row r of column c, so each rotated axis
        // fills one column.
        EXPECT_EQ(m[4 * c + 0], axes[c].x);
        EXPECT_EQ(m[4 * c + 1], axes[c].y);
        EXPECT_EQ(m[4 * c + 2], axes[c].z);
        EXPECT_EQ(m[4 * c + 3], 0.0);
    }
    EXPECT_EQ(m.translation(), Vector3d());
    EXPECT_EQ(m[15], 1.0);
}

TEST(Matrix4d, TransformPointAppliesRotationThenTranslation)
{
    Matrix4d m = CDoubleQuaternion::fromAxisAngle({0, 0, 1}, pi / 2).toMatrix();
    m.setTranslation({10, 20, 30});
    // A quarter turn about z maps (1, 0, 0) to (0, 1, 0), and the offset gives (10, 21, 30).
    // Likewise (0, 1, 0) goes to (−1, 0, 0) and then to (9, 20, 30).
    expectNear(m.transformPoint({1, 0, 0}), {10, 21, 30});
    expectNear(m.transformPoint({0, 1, 0}), {9, 20, 30});
    // transformVector rotates only and ignores the translation.
    expectNear(m.transformVector({0, 1, 0}), {-1, 0, 0});
}

TEST(Matrix4d, AffineProductEqualsFullProductOfAffineMatrices)
{
    RandomSource rnd;
    for (int i = 0; i < 50; ++i) {
        const Matrix4d a = rnd.affine();
        const Matrix4d b = rnd.affine();
        const Matrix4d ab = a * b;
        const Matrix4d ref = fullProduct(a, b);
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(ab[k], ref[k], 1e-12) << "index " << k;
        const Vector3d p(rnd(), rnd(), rnd());
        // The product must also act as "apply b, then a" on points.
        expectNear(ab.transformPoint(p), a.transformPoint(b.transformPoint(p)));
    }
}

TEST(Matrix4d, AffineProductIgnoresAndResetsTheBottomRow)
{
    RandomSource rnd;
    Matrix4d a = rnd.affine();
    Matrix4d b = rnd.affine();
    const Matrix4d clean = a * b;
    // Indices 3, 7, 11 and 15 form the bottom row. Filling them with junk must not change the
    // product, which writes 0, 0, 0, 1 back there.
    a[3] = 5.0;
    a[7] = -2.0;
    a[11] = 0.5;
    a[15] = 3.0;
    b[3] = 1.0;
    b[7] = 7.0;
    b[11] = -4.0;
    b[15] = 9.0;
    const Matrix4d dirty = a * b;
    EXPECT_EQ(dirty, clean);
    EXPECT_EQ(dirty[3], 0.0);
    EXPECT_EQ(dirty[7], 0.0);
    EXPECT_EQ(dirty[11], 0.0);
    EXPECT_EQ(dirty[15], 1.0);
}

TEST(Matrix4d, TransposedRotationInvertsARotationAndKeepsTranslation)
{
    RandomSource rnd;
    Matrix4d r = rnd.unitQuaternion().toMatrix();
    // Rᵀ·R must be the identity to within rounding for any unit-quaternion rotation.
    const Matrix4d product = r.transposedRotation() * r;
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(product[k], Matrix4d::identity()[k], kTol) << "index " << k;
    r.setTranslation({1, 2, 3});
    const Matrix4d t = r.transposedRotation();
    // Only the 3 × 3 block is transposed; the translation is carried over unchanged, not inverted.
    EXPECT_EQ(t.translation(), Vector3d(1, 2, 3));
    EXPECT_EQ(t.at(0, 1), r.at(1, 0));
    EXPECT_EQ(t.at(2, 0), r.at(0, 2));
}

TEST(Random, RandomRangeCoversTheWholeRangeAndNeverLeavesIt)
{
    // A fixed seed makes the 20000 draws repeatable from run to run.
    std::srand(4711);
    double lo = 1e300;
    double hi = -1e300;
    for (int i = 0; i < 20000; ++i) {
        const double v = randomRange(-1000.0, 1000.0);
        // Both bounds are inclusive.
        ASSERT_GE(v, -1000.0);
        ASSERT_LE(v, 1000.0);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // A generator wider than 15 bits would pile everything onto the upper bound.
    EXPECT_LT(lo, -990.0);
    EXPECT_GT(hi, 990.0);
}

TEST(Random, Random15StaysIn15BitsAndRepeatsWithTheSeed)
{
    std::srand(99);
    std::vector<int> first;
    int hi = 0;
    for (int i = 0; i < 5000; ++i) {
        const int v = random15();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, kRandom15Max);
        hi = std::max(hi, v);
        first.push_back(v);
    }
    // The largest of 5000 draws must come near the top of the range, so the full 15 bits are in
    // use.
    EXPECT_GT(hi, 32000);
    // Reseeding with the same value must replay the sequence exactly.
    std::srand(99);
    for (int v : first)
        ASSERT_EQ(random15(), v);
}

// Placement draws from a state of its own: the numbers must be the shared
// generator's for the same seed, whatever the seed (0 is taken as 1 by the C
// library; seeds from 2^31 on are negative words to it).
TEST(Random, SeededDrawsAreTheSharedGeneratorsForTheSameSeed)
{
    // The seeds cover 0, the largest positive int, 2^31 and values above it, up to the largest
    // unsigned value.
    for (const unsigned seed : {0u, 1u, 2u, 127u, 4711u, 2147483647u, 2147483648u, 3000000000u, 4294967295u}) {
        std::srand(seed);
        std::vector<int> shared(400);
        for (int& v : shared)
            v = random15();
        // This records what the shared generator gives after seed 12345 and then reseeds it.
        // Constructing and drawing from SeededRandom15 must then neither consume nor reseed the
        // shared state.
        std::srand(12345);
        const int sharedNext = random15();
        std::srand(12345);
        SeededRandom15 own(seed);
        for (std::size_t n = 0; n < shared.size(); ++n)
            ASSERT_EQ(own.next(), shared[n]) << "seed " << seed << ", draw " << n;
        // The shared generator goes on where it was.
        EXPECT_EQ(random15(), sharedNext) << "seed " << seed;
    }
}
