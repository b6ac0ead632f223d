/*
 * Pins down the conventions of the vector, quaternion, matrix and transform types with small
 * values that can be worked out by hand. Matrices hold nine floats row by row, and transform
 * multiplies those rows by a column vector. A quaternion becomes a matrix through toMatrix, which
 * also normalises the quaternion itself, while Transform merely stores what it is given. The
 * remaining tests fix the side on which multiply applies its argument, the inverse, and the byte
 * order of packed colours.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Matrix3.h"
#include "geometry/Quaternion.h"
#include "geometry/Transform.h"
#include "geometry/Vector3.h"

namespace
{

constexpr float kPi = 3.14159265358979f;

// Values are taken in reading order, three to a row. Pass exactly nine, since the loop does not
// check the length of the list.
Matrix3 matrixOf(std::initializer_list<float> values)
{
    Matrix3 m;
    int i = 0;
    for (float v : values)
        m.m[i++] = v;
    return m;
}

void expectMatrixNear(const Matrix3& actual, const Matrix3& expected, float tolerance = 1e-6f)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

} // namespace

TEST(Vector3Test, SetFromPackedReadsRedGreenBlueFromTheLowBytes)
{
    Vector3 c;
    // From the lowest byte up: 0x00 goes to x, 0x80 = 128 to y and 0xFF to z.
    c.setFromPacked(0x00FF8000u);
    EXPECT_EQ(c.x, 0.0f);
    EXPECT_NEAR(c.y, 128.0f / 255.0f, 1e-7f);
    EXPECT_EQ(c.z, 1.0f); // byte 255 gives exactly 1

    Vector3 withAlpha;
    // The top byte 0xAB must have no effect, so both colours have to come out the same.
    withAlpha.setFromPacked(0xAB00FF80u);
    Vector3 noAlpha;
    noAlpha.setFromPacked(0x0000FF80u);
    EXPECT_EQ(withAlpha.x, noAlpha.x);
    EXPECT_EQ(withAlpha.y, noAlpha.y);
    EXPECT_EQ(withAlpha.z, noAlpha.z);
    EXPECT_EQ(withAlpha.y, 1.0f);
}

TEST(Vector3Test, MinusAndScaledWorkPerComponent)
{
    const Vector3 d = Vector3(5.0f, 1.0f, -2.0f).minus(Vector3(1.0f, 3.0f, 4.0f));
    EXPECT_EQ(d.x, 4.0f);
    EXPECT_EQ(d.y, -2.0f);
    EXPECT_EQ(d.z, -6.0f);
    const Vector3 s = Vector3(1.0f, -2.0f, 0.5f).scaled(-3.0f);
    EXPECT_EQ(s.x, -3.0f);
    EXPECT_EQ(s.y, 6.0f);
    EXPECT_EQ(s.z, -1.5f);
}

TEST(QuaternionTest, QuarterTurnAboutYGivesTheExpectedMatrix)
{
    // A quaternion holds half the turning angle, so a quarter turn uses pi/4.
    const float h = kPi / 4.0f;
    Quaternion q(std::cos(h), 0.0f, std::sin(h), 0.0f);
    Matrix3 m;
    q.toMatrix(m);
    // The first row (0, 0, -1) sends +Z to -X, which fixes the direction of a positive turn about
    // Y.
    expectMatrixNear(m, matrixOf({0, 0, -1, 0, 1, 0, 1, 0, 0}));
}

TEST(QuaternionTest, ToMatrixNormalisesInPlaceFirst)
{
    const float h = 0.35f;
    // The axis (0.6, 0, 0.8) has length 1, so this quaternion does too; the doubled one has
    // squared length 4 until toMatrix rescales it.
    Quaternion unit(std::cos(h), 0.6f * std::sin(h), 0.0f, 0.8f * std::sin(h));
    Quaternion doubled(2.0f * unit.w, 2.0f * unit.x, 2.0f * unit.y, 2.0f * unit.z);
    Matrix3 a, b;
    unit.toMatrix(a);
    doubled.toMatrix(b);
    expectMatrixNear(b, a);
    EXPECT_NEAR(doubled.w * doubled.w + doubled.x * doubled.x + doubled.y * doubled.y + doubled.z * doubled.z, 1.0f,
                1e-6f);
    EXPECT_NEAR(doubled.w, unit.w, 1e-6f);
}

// Elements 2, 5 and 8 form the third column, which is where the matrix sends +Z.
TEST(QuaternionTest, IdentityLooksAlongPlusZ)
{
    Quaternion q;
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(q.x, 0.0f);
    Matrix3 m;
    q.toMatrix(m);
    EXPECT_EQ(m.m[2], 0.0f);
    EXPECT_EQ(m.m[5], 0.0f);
    EXPECT_EQ(m.m[8], 1.0f);
}

TEST(Matrix3Test, MultiplyPutsThisOnTheLeft)
{
    // Two matrices that do not commute; the products worked out by hand.
    Matrix3 a = matrixOf({1, 2, 0, 0, 1, 0, 0, 0, 3});
    const Matrix3 b = matrixOf({0, 1, 0, 1, 0, 0, 4, 0, 1});
    Matrix3 ab = a;
    ab.multiply(b);
    // Element 0 is row (1, 2, 0) times column (0, 1, 4) = 2, and element 6 is 3 * 4 = 12. With the
    // factors swapped they would be 0 and 4.
    expectMatrixNear(ab, matrixOf({2, 1, 0, 1, 0, 0, 12, 0, 3}));
    Matrix3 ba = b;
    ba.multiply(a);
    expectMatrixNear(ba, matrixOf({0, 1, 0, 1, 2, 0, 4, 8, 3}));
}

TEST(Matrix3Test, MultiplyByItselfUsesTheOriginalValues)
{
    Matrix3 a = matrixOf({1, 1, 0, 0, 1, 0, 0, 0, 1});
    const Matrix3 copy = a;
    a.multiply(copy);
    // Element 1 is 1 * 1 + 1 * 1 = 2: applying the shear twice doubles it.
    expectMatrixNear(a, matrixOf({1, 2, 0, 0, 1, 0, 0, 0, 1}));
}

TEST(Matrix3Test, InvertGivesTheInverseOfAGeneralMatrix)
{
    Matrix3 m = matrixOf({2, 0, 0, 0, 4, 0, 1, 0, 1});
    m.invert();
    // The matrix is not symmetric, so a transposed result would fail: -0.5 belongs in element 6,
    // not element 2.
    expectMatrixNear(m, matrixOf({0.5f, 0, 0, 0, 0.25f, 0, -0.5f, 0, 1}));
}

TEST(Matrix3Test, RotationTimesItsInverseIsIdentity)
{
    // The squares add up to 0.87, not 1; the matrix is a pure rotation only because toMatrix
    // normalises first.
    Quaternion q(0.3f, -0.5f, 0.7f, 0.2f);
    Matrix3 r;
    q.toMatrix(r);
    Matrix3 inverse = r;
    inverse.invert();
    Matrix3 product = r;
    product.multiply(inverse);
    Matrix3 identity;
    identity.setIdentity();
    expectMatrixNear(product, identity, 1e-5f);
}

TEST(Matrix3Test, TransformMultipliesRowsByTheVector)
{
    const Matrix3 m = matrixOf({1, 2, 3, 4, 5, 6, 7, 8, 9});
    Vector3 out;
    m.transform(Vector3(1.0f, 0.0f, -1.0f), out);
    EXPECT_EQ(out.x, -2.0f);
    EXPECT_EQ(out.y, -2.0f);
    EXPECT_EQ(out.z, -2.0f);
    // out may alias the input
    Vector3 v(0.0f, 1.0f, 0.0f);
    // With the same vector as input and output, x must not be stored before y and z are computed:
    // y would become 4 * 2 + 5 = 13 instead of 5.
    m.transform(v, v);
    EXPECT_EQ(v.x, 2.0f);
    EXPECT_EQ(v.y, 5.0f);
    EXPECT_EQ(v.z, 8.0f);
}

TEST(TransformTest, StartsAtTheOriginWithIdentityAndKeepsTheOrientationAsGiven)
{
    Transform t;
    const Vector3 p = t.getPosition();
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.z, 0.0f);
    const Quaternion q = t.getOrientation();
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);

    // The length of 2 must survive storing; a caller reading the orientation back cannot assume a
    // unit quaternion.
    t.setOrientation(Quaternion(2.0f, 0.0f, 0.0f, 0.0f));
    t.setPosition(Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(t.getOrientation().w, 2.0f);
    EXPECT_EQ(t.getPosition().z, 3.0f);
}
