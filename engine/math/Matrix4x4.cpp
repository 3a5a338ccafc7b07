/*
 * Builds, applies and takes apart 4x4 transforms for column vectors. TRS does the composing, and
 * Translate, Rotate, Scale and LookAt go through it with neutral values for the parts they don't
 * set. lossyScale and rotation split such a matrix again and depend on each other's choice of
 * where a mirror goes. inverse and determinant share the Minors helper, which works in double
 * although the elements are float.
 */
#include "engine/math/Matrix4x4.h"

#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

Vector4 Matrix4x4::GetColumn(int index) const {
  assert(index >= 0 && index < 4);
  // The mask keeps the index in range when asserts are compiled out: 5 then reads column 1.
  const int c = (index & 3) * 4;
  return {(*this)[c], (*this)[c + 1], (*this)[c + 2], (*this)[c + 3]};
}

Vector4 Matrix4x4::GetRow(int index) const {
  assert(index >= 0 && index < 4);
  const int r = index & 3;
  return {(*this)(r, 0), (*this)(r, 1), (*this)(r, 2), (*this)(r, 3)};
}

void Matrix4x4::SetColumn(int index, const Vector4& column) {
  assert(index >= 0 && index < 4);
  for (int r = 0; r < 4; ++r) (*this)(r, index & 3) = column[r];
}

void Matrix4x4::SetRow(int index, const Vector4& row) {
  assert(index >= 0 && index < 4);
  for (int c = 0; c < 4; ++c) (*this)(index & 3, c) = row[c];
}

bool Matrix4x4::isIdentity() const { return *this == identity(); }

namespace {

// Cofactor expansion over 2x2 minors of the top two and bottom two rows,
// in double so nearly singular matrices keep their precision.
struct Minors {
  // The digit names a column pair, the same in both sets: 0 is columns 0 and 1, then 0-2, 0-3,
  // 1-2, 1-3, and 5 is columns 2 and 3.
  double s0, s1, s2, s3, s4, s5;  // top rows
  double c0, c1, c2, c3, c4, c5;  // bottom rows
  double det;

  explicit Minors(const Matrix4x4& m) {
    const auto a = [&m](int r, int c) { return double(m(r, c)); };
    s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
    s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
    s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
    s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
    s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
    s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
    c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
    c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
    c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
    c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
    c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
    c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
    // Multiplies each top minor by the bottom minor of the two other columns, which is why the
    // digits add up to 5. For the identity only s0 * c5 is non-zero, giving 1.
    det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  }
};

// Covers the upper-left 3x3 block, so translation and the bottom row have no say. lossyScale uses
// just the sign.
double Determinant3x3(const Matrix4x4& m) {
  const auto a = [&m](int r, int c) { return double(m(r, c)); };
  return a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) - a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
         a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
}

}  // namespace

// Narrowing can turn a tiny determinant into 0 while inverse() still succeeds: Scale by 1e-20 on
// all axes has 1e-60 in double, which is 0 as a float.
float Matrix4x4::determinant() const { return static_cast<float>(Minors(*this).det); }

Matrix4x4 Matrix4x4::inverse() const {
  const Minors k(*this);
  // Only an exact zero or a non-finite determinant counts as singular; there is no tolerance, so a
  // nearly singular matrix is still inverted.
  if (k.det == 0.0 || !std::isfinite(k.det)) return zero();
  const double inv = 1.0 / k.det;
  const auto a = [this](int r, int c) { return double((*this)(r, c)); };
  Matrix4x4 out;
  // The values passed in are the adjugate, that is, the cofactors already transposed. Dividing by
  // the determinant happens in double, before the narrowing to float.
  const auto set = [&out, inv](int r, int c, double v) { out(r, c) = static_cast<float>(v * inv); };
  set(0, 0, a(1, 1) * k.c5 - a(1, 2) * k.c4 + a(1, 3) * k.c3);
  set(0, 1, -a(0, 1) * k.c5 + a(0, 2) * k.c4 - a(0, 3) * k.c3);
  set(0, 2, a(3, 1) * k.s5 - a(3, 2) * k.s4 + a(3, 3) * k.s3);
  set(0, 3, -a(2, 1) * k.s5 + a(2, 2) * k.s4 - a(2, 3) * k.s3);
  set(1, 0, -a(1, 0) * k.c5 + a(1, 2) * k.c2 - a(1, 3) * k.c1);
  set(1, 1, a(0, 0) * k.c5 - a(0, 2) * k.c2 + a(0, 3) * k.c1);
  set(1, 2, -a(3, 0) * k.s5 + a(3, 2) * k.s2 - a(3, 3) * k.s1);
  set(1, 3, a(2, 0) * k.s5 - a(2, 2) * k.s2 + a(2, 3) * k.s1);
  set(2, 0, a(1, 0) * k.c4 - a(1, 1) * k.c2 + a(1, 3) * k.c0);
  set(2, 1, -a(0, 0) * k.c4 + a(0, 1) * k.c2 - a(0, 3) * k.c0);
  set(2, 2, a(3, 0) * k.s4 - a(3, 1) * k.s2 + a(3, 3) * k.s0);
  set(2, 3, -a(2, 0) * k.s4 + a(2, 1) * k.s2 - a(2, 3) * k.s0);
  set(3, 0, -a(1, 0) * k.c3 + a(1, 1) * k.c1 - a(1, 2) * k.c0);
  set(3, 1, a(0, 0) * k.c3 - a(0, 1) * k.c1 + a(0, 2) * k.c0);
  set(3, 2, -a(3, 0) * k.s3 + a(3, 1) * k.s1 - a(3, 2) * k.s0);
  set(3, 3, a(2, 0) * k.s3 - a(2, 1) * k.s1 + a(2, 2) * k.s0);
  return out;
}

Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out(c, r) = (*this)(r, c);
  return out;
}

// Column lengths lose the signs, and the determinant only tells an odd number of negative axes
// from an even one. Scale(1, -2, 3) therefore comes back as (-1, 2, 3), and rotation() answers the
// half turn about z that makes the two recompose to the same matrix.
Vector3 Matrix4x4::lossyScale() const {
  const Vector3 scale(static_cast<Vector3>(GetColumn(0)).magnitude(), static_cast<Vector3>(GetColumn(1)).magnitude(),
                      static_cast<Vector3>(GetColumn(2)).magnitude());
  return Determinant3x3(*this) < 0.0 ? Vector3(-scale.x, scale.y, scale.z) : scale;
}

Quaternion Matrix4x4::rotation() const {
  // Forward and up fix a rotation; scale (and a mirror, which lossyScale
  // puts on x) only changes the first column.
  return Quaternion::LookRotation(static_cast<Vector3>(GetColumn(2)), static_cast<Vector3>(GetColumn(1)));
}

bool Matrix4x4::ValidTRS() const {
  // Must come first: a NaN in the bottom row would make the > comparisons below false and so pass
  // them.
  for (int i = 0; i < 16; ++i)
    if (!std::isfinite((*this)[i])) return false;
  if (std::fabs(m30) > 1e-6f || std::fabs(m31) > 1e-6f || std::fabs(m32) > 1e-6f || std::fabs(m33 - 1.0f) > 1e-6f)
    return false;
  // With unit columns the dot products below are cosines, so the shear tolerance doesn't depend on
  // the scale. 1e-4 allows about 0.006 degrees away from perpendicular.
  const Vector3 c0 = static_cast<Vector3>(GetColumn(0)).normalized();
  const Vector3 c1 = static_cast<Vector3>(GetColumn(1)).normalized();
  const Vector3 c2 = static_cast<Vector3>(GetColumn(2)).normalized();
  if (c0.sqrMagnitude() == 0.0f || c1.sqrMagnitude() == 0.0f || c2.sqrMagnitude() == 0.0f) return false;
  // Shear shows as columns that are not perpendicular.
  constexpr float kTolerance = 1e-4f;
  return std::fabs(Vector3::Dot(c0, c1)) < kTolerance && std::fabs(Vector3::Dot(c0, c2)) < kTolerance &&
         std::fabs(Vector3::Dot(c1, c2)) < kTolerance;
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
  const Vector3 affine = MultiplyPoint3x4(p);
  // A TRS matrix has the bottom row 0, 0, 0, 1, so w is 1 and the division changes nothing. With a
  // Perspective matrix w is -z, negative for points behind the camera.
  const float w = m30 * p.x + m31 * p.y + m32 * p.z + m33;
  // w == 0 (a point at infinity) is returned undivided rather than as inf.
  return w != 0.0f ? affine / w : affine;
}

Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
  return {m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
          m20 * p.x + m21 * p.y + m22 * p.z + m23};
}

// The result keeps the matrix's scale, so a unit direction may come back with another length.
Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
  return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z, m20 * v.x + m21 * v.y + m22 * v.z};
}

Matrix4x4 Matrix4x4::TRS(const Vector3& t, const Quaternion& r, const Vector3& s) {
  // The formulas below hold for unit quaternions only; another length would leak into the scale.
  // An all-zero quaternion becomes the identity here.
  const Quaternion q = r.normalized();
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Matrix4x4 m;
  // These are the columns of the rotation matrix, each times one scale factor, which is the
  // product R * S. A 90 degree turn about y has yy = wy = 0.5, so with unit scale column 2 is (1,
  // 0, 0): forward turns into right.
  m.m00 = (1 - 2 * (yy + zz)) * s.x, m.m10 = 2 * (xy + wz) * s.x, m.m20 = 2 * (xz - wy) * s.x;
  m.m01 = 2 * (xy - wz) * s.y, m.m11 = (1 - 2 * (xx + zz)) * s.y, m.m21 = 2 * (yz + wx) * s.y;
  m.m02 = 2 * (xz + wy) * s.z, m.m12 = 2 * (yz - wx) * s.z, m.m22 = (1 - 2 * (xx + yy)) * s.z;
  m.m03 = t.x, m.m13 = t.y, m.m23 = t.z, m.m33 = 1;
  return m;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& translation) {
  return TRS(translation, Quaternion::identity(), Vector3::one());
}

Matrix4x4 Matrix4x4::Rotate(const Quaternion& rotation) { return TRS(Vector3::zero(), rotation, Vector3::one()); }

Matrix4x4 Matrix4x4::Scale(const Vector3& scale) { return TRS(Vector3::zero(), Quaternion::identity(), scale); }

// Maps each range linearly to -1..1; x = left gives (2 * left - right - left) / (right - left) =
// -1. The camera looks down -z, so z = -zNear goes to -1 and z = -zFar to 1. The two ends of a
// range must differ, or the division is by zero.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
  Matrix4x4 m;
  m.m00 = 2.0f / (right - left);
  m.m11 = 2.0f / (top - bottom);
  m.m22 = -2.0f / (zFar - zNear);
  m.m03 = -(right + left) / (right - left);
  m.m13 = -(top + bottom) / (top - bottom);
  m.m23 = -(zFar + zNear) / (zFar - zNear);
  m.m33 = 1.0f;
  return m;
}

Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar) {
  const float cotangent = 1.0f / std::tan(fov * Mathf::Deg2Rad * 0.5f);
  Matrix4x4 m;
  m.m00 = cotangent / aspect;
  m.m11 = cotangent;
  // Chosen so that depth is -1 at the near plane and 1 at the far plane after the division by w.
  // With zNear 1 and zFar 3 these are -2 and -3: z = -1 gives -1 / 1, and z = -3 gives 3 / 3.
  m.m22 = (zFar + zNear) / (zNear - zFar);
  m.m23 = 2.0f * zFar * zNear / (zNear - zFar);
  // Copies -z into w, which makes distant points shrink; m33 has to stay 0 for this.
  m.m32 = -1.0f;
  return m;
}

// Maps local to world space, so it is not a view matrix. When from equals to, LookRotation gets a
// zero forward and the rotation is the identity.
Matrix4x4 Matrix4x4::LookAt(const Vector3& from, const Vector3& to, const Vector3& up) {
  return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one());
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      out(r, c) = a(r, 0) * b(0, c) + a(r, 1) * b(1, c) + a(r, 2) * b(2, c) + a(r, 3) * b(3, c);
  return out;
}

// Leaves w undivided, unlike MultiplyPoint. A w of 0 drops the translation, and 1 applies it in
// full.
Vector4 operator*(const Matrix4x4& m, const Vector4& v) {
  return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w, m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
          m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w, m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w};
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
  for (int c = 0; c < 4; ++c)
    if (a.GetColumn(c) != b.GetColumn(c)) return false;
  return true;
}

}  // namespace engine
