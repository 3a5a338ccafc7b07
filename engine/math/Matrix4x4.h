#pragma once

#include <cassert>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {

// A 4x4 transform matrix acting on column vectors (p' = M * p), stored
// column-major: the fields are named m<row><column> and laid out column after
// column, so operator[](i) is element i % 4 of column i / 4.
struct Matrix4x4 {
  float m00 = 0, m10 = 0, m20 = 0, m30 = 0;  // column 0
  float m01 = 0, m11 = 0, m21 = 0, m31 = 0;  // column 1
  float m02 = 0, m12 = 0, m22 = 0, m32 = 0;  // column 2
  float m03 = 0, m13 = 0, m23 = 0, m33 = 0;  // column 3 (translation)

  // All zero.
  constexpr Matrix4x4() = default;
  constexpr Matrix4x4(const Vector4& column0, const Vector4& column1, const Vector4& column2,
                      const Vector4& column3)
      : m00(column0.x), m10(column0.y), m20(column0.z), m30(column0.w),
        m01(column1.x), m11(column1.y), m21(column1.z), m31(column1.w),
        m02(column2.x), m12(column2.y), m22(column2.z), m32(column2.w),
        m03(column3.x), m13(column3.y), m23(column3.z), m33(column3.w) {}

  // Members in storage order, so indexing needs no pointer arithmetic.
  static constexpr float Matrix4x4::*kElements[16] = {
      &Matrix4x4::m00, &Matrix4x4::m10, &Matrix4x4::m20, &Matrix4x4::m30,
      &Matrix4x4::m01, &Matrix4x4::m11, &Matrix4x4::m21, &Matrix4x4::m31,
      &Matrix4x4::m02, &Matrix4x4::m12, &Matrix4x4::m22, &Matrix4x4::m32,
      &Matrix4x4::m03, &Matrix4x4::m13, &Matrix4x4::m23, &Matrix4x4::m33};

  static constexpr Matrix4x4 zero() { return {}; }
  static constexpr Matrix4x4 identity() {
    return {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  }

  // Element by index 0..15, column-major. Out of range is asserted.
  float& operator[](int index) {
    assert(index >= 0 && index < 16);
    return this->*kElements[index & 15];
  }
  float operator[](int index) const {
    assert(index >= 0 && index < 16);
    return this->*kElements[index & 15];
  }
  float& operator()(int row, int column) { return (*this)[row + column * 4]; }
  float operator()(int row, int column) const { return (*this)[row + column * 4]; }

  Vector4 GetColumn(int index) const;
  Vector4 GetRow(int index) const;
  void SetColumn(int index, const Vector4& column);
  void SetRow(int index, const Vector4& row);
  // The translation part (column 3).
  Vector3 GetPosition() const { return {m03, m13, m23}; }

  bool isIdentity() const;
  float determinant() const;
  // The inverse; all zero when the matrix is singular.
  Matrix4x4 inverse() const;
  Matrix4x4 transpose() const;
  // Rotation part of a TRS matrix (scale removed; identity when degenerate).
  Quaternion rotation() const;
  // Scale of a TRS matrix: the lengths of the first three columns, x negated
  // when the matrix mirrors.
  Vector3 lossyScale() const;
  // True when the matrix is an affine translate-rotate-scale without shear
  // and with non-zero scale.
  bool ValidTRS() const;

  // Full projective transform, divided by the resulting w.
  Vector3 MultiplyPoint(const Vector3& point) const;
  // Affine transform: ignores the bottom row.
  Vector3 MultiplyPoint3x4(const Vector3& point) const;
  // Direction transform: ignores translation and the bottom row.
  Vector3 MultiplyVector(const Vector3& vector) const;

  void SetTRS(const Vector3& translation, const Quaternion& rotation, const Vector3& scale) {
    *this = TRS(translation, rotation, scale);
  }

  // Translate(t) * Rotate(r) * Scale(s): scales, then rotates, then moves.
  static Matrix4x4 TRS(const Vector3& translation, const Quaternion& rotation, const Vector3& scale);
  static Matrix4x4 Translate(const Vector3& translation);
  static Matrix4x4 Rotate(const Quaternion& rotation);
  static Matrix4x4 Scale(const Vector3& scale);
  static Matrix4x4 Inverse(const Matrix4x4& m) { return m.inverse(); }
  static Matrix4x4 Transpose(const Matrix4x4& m) { return m.transpose(); }
  static float Determinant(const Matrix4x4& m) { return m.determinant(); }
  // Projections map view space (camera looking down -z, the usual clip
  // convention) to clip space with x, y, z in -1..1.
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  // fov is the vertical field of view in degrees.
  static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);
  // Object placement: positioned at `from`, its forward (+z) pointing at
  // `to`, its up as close to `up` as possible.
  static Matrix4x4 LookAt(const Vector3& from, const Vector3& to, const Vector3& up);
};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
Vector4 operator*(const Matrix4x4& m, const Vector4& v);

// Approximate, column by column with the Vector4 rule.
bool operator==(const Matrix4x4& a, const Matrix4x4& b);
inline bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }

}  // namespace engine
