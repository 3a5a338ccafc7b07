#pragma once

#include <cassert>

#include "engine/math/Vector3.h"

namespace engine {

// A rotation as a unit quaternion (x, y, z imaginary, w real). Angles in the
// API are degrees. Rotations follow the left-handed space: a positive angle
// about an axis is clockwise when the axis points at the viewer, so
// AngleAxis(90, up) turns forward into right.
//
// Euler angles apply Z first, then X, then Y: Euler(x, y, z) = qY * qX * qZ.
struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  // Default is all zero like every other math value; use identity().
  constexpr Quaternion() = default;
  constexpr Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

  static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

  constexpr float& operator[](int i) {
    assert(i >= 0 && i < 4);
    return i == 0 ? x : i == 1 ? y : i == 2 ? z : w;
  }
  constexpr float operator[](int i) const {
    assert(i >= 0 && i < 4);
    return i == 0 ? x : i == 1 ? y : i == 2 ? z : w;
  }

  void Set(float newX, float newY, float newZ, float newW) { x = newX, y = newY, z = newZ, w = newW; }

  // Unit length; identity when the quaternion is (nearly) zero.
  Quaternion normalized() const;
  void Normalize() { *this = normalized(); }
  static Quaternion Normalize(const Quaternion& q) { return q.normalized(); }

  // Euler angles in degrees, each in 0..360. At gimbal lock (x = +-90) the
  // whole turn about the vertical goes into y and z is 0.
  Vector3 eulerAngles() const;
  void setEulerAngles(const Vector3& degrees) { *this = Euler(degrees); }

  // Angle in degrees and unit axis; identity gives angle 0 and axis right.
  void ToAngleAxis(float& angle, Vector3& axis) const;
  void SetFromToRotation(const Vector3& from, const Vector3& to) { *this = FromToRotation(from, to); }
  void SetLookRotation(const Vector3& view, const Vector3& up = Vector3::up()) { *this = LookRotation(view, up); }

  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
  // A zero axis gives identity.
  static Quaternion AngleAxis(float angle, const Vector3& axis);
  // Rotation whose forward is `forward` and whose up is as close to `up` as
  // possible. A zero forward gives identity; an up parallel to forward falls
  // back to the shortest turn from (0, 0, 1).
  static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
  // Shortest rotation turning direction `from` into direction `to`.
  static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
  static Quaternion Inverse(const Quaternion& q);
  static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // Angle in degrees between two rotations, 0..180.
  static float Angle(const Quaternion& a, const Quaternion& b);
  // Spherical interpolation along the shorter arc; t clamped to 0..1.
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  // Normalised linear interpolation along the shorter arc; t clamped to 0..1.
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  // Turns `from` towards `to` by at most maxDegreesDelta (negative turns away).
  static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
};

// Composition: (a * b) * v == a * (b * v), so b applies first.
constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotates v by q (q is expected to be unit length).
constexpr Vector3 operator*(const Quaternion& q, const Vector3& v) {
  // v + 2w(u x v) + 2u x (u x v), with u the vector part.
  const Vector3 u{q.x, q.y, q.z};
  const Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * q.w + Vector3::Cross(u, t);
}

// Same or nearly the same rotation (q and -q count as equal).
constexpr bool operator==(const Quaternion& a, const Quaternion& b) {
  const float d = Quaternion::Dot(a, b);
  return (d < 0.0f ? -d : d) > 1.0f - 1e-6f;
}
constexpr bool operator!=(const Quaternion& a, const Quaternion& b) { return !(a == b); }

}  // namespace engine
