/*
 * Checks 4x4 transforms by building them and comparing what they do to points and vectors with
 * results computed another way. One table of translation, Euler angles and scale feeds the
 * composition, inverse and decomposition tests, so a new row is run through all three. The other
 * tests use hand-made matrices for storage order, determinants, projections and look-at placement.
 * The two helpers compare element by element with a tolerance and label the element that is off.
 */
#include "engine/math/Matrix4x4.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
  EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
  EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

void ExpectIdentity(const Matrix4x4& m, float tolerance = 1e-5f) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m(r, c), r == c ? 1.0f : 0.0f, tolerance) << r << "," << c;
}

struct TrsCase {
  Vector3 t;
  Vector3 euler;
  Vector3 s;
};

// No scale is zero, because the inverse test needs invertible matrices and the decomposition test
// expects a valid TRS. The fourth row pairs a 90 degree pitch, where Euler angles become
// ambiguous, with one mirrored axis.
const TrsCase kTrsCases[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    {{1, 2, 3}, {30, -45, 0}, {2, 2, 2}},
    {{-5, 0.5f, 10}, {10, 200, -30}, {0.5f, 3, 1.5f}},
    {{0, 0, 0}, {90, 0, 0}, {1, 1, -2}},
    {{10, -5, 2.5f}, {-60, 15, 170}, {0.1f, 0.2f, 0.3f}},
};

TEST(Matrix4x4Test, TrsAppliesScaleThenRotationThenTranslation) {
  const Vector3 point(0.7f, -1.2f, 2.5f);
  for (const TrsCase& c : kTrsCases) {
    const Quaternion r = Quaternion::Euler(c.euler);
    const Matrix4x4 m = Matrix4x4::TRS(c.t, r, c.s);
    // The expected point is built without a matrix: scale per component, then rotate, then add the
    // translation.
    const Vector3 expected = r * Vector3::Scale(point, c.s) + c.t;
    ExpectNear(m.MultiplyPoint(point), expected);
    // For an affine matrix w stays 1, so the version without the perspective divide must agree
    // with MultiplyPoint.
    ExpectNear(m.MultiplyPoint3x4(point), expected);
    // Vectors are directions, so the translation must not take part.
    ExpectNear(m.MultiplyVector(point), r * Vector3::Scale(point, c.s));
    // The same as the product of the three elementary matrices.
    EXPECT_EQ(m, Matrix4x4::Translate(c.t) * Matrix4x4::Rotate(r) * Matrix4x4::Scale(c.s));
    ExpectNear(m.GetPosition(), c.t);
  }
}

TEST(Matrix4x4Test, InverseOfTrsRoundTrips) {
  const Vector3 point(3, -4, 5);
  for (const TrsCase& c : kTrsCases) {
    const Matrix4x4 m = Matrix4x4::TRS(c.t, Quaternion::Euler(c.euler), c.s);
    const Matrix4x4 inverse = m.inverse();
    // Both orders are checked, so that the result is a left and a right inverse.
    ExpectIdentity(m * inverse, 1e-4f);
    ExpectIdentity(inverse * m, 1e-4f);
    ExpectNear(inverse.MultiplyPoint(m.MultiplyPoint(point)), point, 1e-3f);
  }
}

TEST(Matrix4x4Test, InverseAndDeterminantOfAGeneralMatrix) {
  // Not affine, every element different: catches a wrong cofactor sign.
  Matrix4x4 m;
  // Indices 3, 7, 11 and 15 form the bottom row, here 3, 0, 1, 5 instead of 0, 0, 0, 1, so an
  // inverse that assumes an affine matrix fails.
  const float values[16] = {2, 1, 0, 3, -1, 4, 2, 0, 0.5f, -2, 3, 1, 1, 0, -1, 5};
  for (int i = 0; i < 16; ++i) m[i] = values[i];
  ExpectIdentity(m * m.inverse(), 1e-5f);
  ExpectIdentity(m.inverse() * m, 1e-5f);
  EXPECT_NEAR(m.determinant() * m.inverse().determinant(), 1.0f, 1e-5f);
  EXPECT_NEAR(m.transpose().determinant(), m.determinant(), 1e-4f);
  EXPECT_NEAR(Matrix4x4::Scale(Vector3(2, 3, 4)).determinant(), 24.0f, 1e-5f);

  // Flattening y makes the determinant 0. The inverse is then the zero matrix, not infinities, so
  // a caller that must notice this has to test for it.
  Matrix4x4 singular = Matrix4x4::Scale(Vector3(1, 0, 1));
  EXPECT_EQ(singular.determinant(), 0.0f);
  EXPECT_EQ(singular.inverse(), Matrix4x4::zero());
}

// The flat index is row + 4 * column while names read row first: m03 is m[12] and m32 is m[11].
// Code that copies the 16 floats depends on this order.
TEST(Matrix4x4Test, StorageIsColumnMajorWithRowColumnNames) {
  Matrix4x4 m = Matrix4x4::identity();
  m.SetColumn(3, Vector4(7, 8, 9, 1));
  EXPECT_EQ(m.m03, 7.0f);
  EXPECT_EQ(m.m23, 9.0f);
  EXPECT_EQ(m[12], 7.0f);
  EXPECT_EQ(m(1, 3), 8.0f);
  EXPECT_EQ(m.GetRow(0), Vector4(1, 0, 0, 7));
  EXPECT_EQ(m.GetColumn(3), Vector4(7, 8, 9, 1));
  m.SetRow(3, Vector4(0, 0, 2, 1));
  EXPECT_EQ(m.m32, 2.0f);
  EXPECT_EQ(m[11], 2.0f);
  EXPECT_EQ(m.transpose().m23, 2.0f);
}

TEST(Matrix4x4Test, DecomposesTrsIntoRotationAndScale) {
  for (const TrsCase& c : kTrsCases) {
    const Quaternion r = Quaternion::Euler(c.euler);
    const Matrix4x4 m = Matrix4x4::TRS(c.t, r, c.s);
    EXPECT_TRUE(m.ValidTRS());
    // With a scale of (1, 1, -2) the mirroring moves to x and the rotation changes to match, so
    // only the rebuilt matrix can be compared, not the separate parts.
    const Vector3 scale = m.lossyScale();
    // A single negative axis is reported on x; rebuilding gives the same matrix.
    const Matrix4x4 rebuilt = Matrix4x4::TRS(m.GetPosition(), m.rotation(), scale);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(rebuilt[i], m[i], 1e-4f) << i;
    // Without mirrored axes the split is unique, so scale and rotation must equal the inputs.
    if (c.s.x > 0 && c.s.y > 0 && c.s.z > 0) {
      ExpectNear(scale, c.s);
      EXPECT_EQ(m.rotation(), r);
    }
  }
  Matrix4x4 sheared = Matrix4x4::identity();
  // Column 1 becomes (0.5, 1, 0), no longer perpendicular to column 0, which no rotation and scale
  // can produce.
  sheared.m01 = 0.5f;
  EXPECT_FALSE(sheared.ValidTRS());
  // A zero scale erases the direction of an axis, so the rotation cannot be recovered.
  EXPECT_FALSE(Matrix4x4::Scale(Vector3(1, 0, 1)).ValidTRS());
  EXPECT_FALSE(Matrix4x4::Perspective(60, 1, 0.1f, 100).ValidTRS());
}

TEST(Matrix4x4Test, ProjectionsMapTheViewVolumeToMinusOneToOne) {
  // The view looks along -z, so near and far lie at z = -1 and z = -10. At the far plane clip z
  // and w are both 10, and the divide by w in MultiplyPoint gives 1.
  const Matrix4x4 perspective = Matrix4x4::Perspective(90, 2.0f, 1.0f, 10.0f);
  ExpectNear(perspective.MultiplyPoint(Vector3(0, 0, -1)), Vector3(0, 0, -1));
  ExpectNear(perspective.MultiplyPoint(Vector3(0, 0, -10)), Vector3(0, 0, 1));
  // 90 degrees vertical: at distance 1 the top edge is y = 1; aspect 2 widens x.
  ExpectNear(perspective.MultiplyPoint(Vector3(2, 1, -1)), Vector3(1, 1, -1));

  const Matrix4x4 ortho = Matrix4x4::Ortho(-4, 4, -2, 2, 0.5f, 20);
  ExpectNear(ortho.MultiplyPoint(Vector3(4, -2, -0.5f)), Vector3(1, -1, -1));
  ExpectNear(ortho.MultiplyPoint(Vector3(-4, 2, -20)), Vector3(-1, 1, 1));
}

TEST(Matrix4x4Test, LookAtPlacesAnObjectFacingTheTarget) {
  // The result places an object in the world and is not a view matrix: the position is the eye
  // point itself, not its inverse.
  const Matrix4x4 m = Matrix4x4::LookAt(Vector3(1, 2, 3), Vector3(1, 2, 10), Vector3::up());
  ExpectNear(m.GetPosition(), Vector3(1, 2, 3));
  ExpectNear(m.MultiplyVector(Vector3::forward()), Vector3::forward());
  const Matrix4x4 turned = Matrix4x4::LookAt(Vector3::zero(), Vector3(5, 0, 0), Vector3::up());
  ExpectNear(turned.MultiplyVector(Vector3::forward()), Vector3::right());
  ExpectNear(turned.MultiplyVector(Vector3::up()), Vector3::up());
}

}  // namespace
}  // namespace engine
