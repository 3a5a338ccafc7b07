#pragma once

#include <cassert>

#include "engine/math/Vector2.h"

namespace engine {

// A 3D vector or point in the engine's left-handed space: x right, y up,
// z forward (away from the viewer).
struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x, float y, float z = 0.0f) : x(x), y(y), z(z) {}
  // Widening is implicit (z = 0); narrowing back is explicit.
  constexpr Vector3(const Vector2& v) : x(v.x), y(v.y), z(0.0f) {}
  constexpr explicit operator Vector2() const { return {x, y}; }

  static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
  static constexpr Vector3 up() { return {0.0f, 1.0f, 0.0f}; }
  static constexpr Vector3 down() { return {0.0f, -1.0f, 0.0f}; }
  static constexpr Vector3 left() { return {-1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 right() { return {1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 forward() { return {0.0f, 0.0f, 1.0f}; }
  static constexpr Vector3 back() { return {0.0f, 0.0f, -1.0f}; }
  static Vector3 positiveInfinity();
  static Vector3 negativeInfinity();

  // 0 x, 1 y, 2 z; other indices are a programming error (asserted; release
  // builds answer z).
  constexpr float& operator[](int i) {
    assert(i >= 0 && i < 3);
    return i == 0 ? x : i == 1 ? y : z;
  }
  constexpr float operator[](int i) const {
    assert(i >= 0 && i < 3);
    return i == 0 ? x : i == 1 ? y : z;
  }

  void Set(float newX, float newY, float newZ) { x = newX, y = newY, z = newZ; }

  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const;
  // Unit vector in the same direction; zero when the length is below 1e-5.
  Vector3 normalized() const;
  void Normalize() { *this = normalized(); }

  constexpr Vector3& operator+=(const Vector3& o) { x += o.x, y += o.y, z += o.z; return *this; }
  constexpr Vector3& operator-=(const Vector3& o) { x -= o.x, y -= o.y, z -= o.z; return *this; }
  constexpr Vector3& operator*=(float s) { x *= s, y *= s, z *= s; return *this; }
  constexpr Vector3& operator/=(float s) { x /= s, y /= s, z /= s; return *this; }

  static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Same formula as in right-handed space; here Cross(up, forward) = right.
  static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(const Vector3& a, const Vector3& b);
  // t is clamped to 0..1.
  static Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
  static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
  static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static Vector3 Min(const Vector3& a, const Vector3& b);
  static Vector3 Max(const Vector3& a, const Vector3& b);
  static Vector3 ClampMagnitude(const Vector3& v, float maxLength);
  // Zero when onNormal is (nearly) zero.
  static Vector3 Project(const Vector3& v, const Vector3& onNormal);
  static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
  static Vector3 Reflect(const Vector3& inDirection, const Vector3& inNormal);
  // Unsigned angle in degrees, 0..180; 0 when either vector is zero.
  static float Angle(const Vector3& from, const Vector3& to);
  // Angle with the sign of the turn about `axis`: positive when
  // Quaternion::AngleAxis(angle, axis) turns `from` towards `to`.
  static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
  static Vector3 Normalize(const Vector3& v) { return v.normalized(); }
  // Mathf::SmoothDamp on the vector as a whole (maxSpeed limits its length).
  static Vector3 SmoothDamp(const Vector3& current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
};

constexpr Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vector3 operator-(const Vector3& v) { return {-v.x, -v.y, -v.z}; }
constexpr Vector3 operator*(const Vector3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
constexpr Vector3 operator*(float s, const Vector3& v) { return {v.x * s, v.y * s, v.z * s}; }
constexpr Vector3 operator/(const Vector3& v, float s) { return {v.x / s, v.y / s, v.z / s}; }

// Approximate: the difference is shorter than 0.00001.
constexpr bool operator==(const Vector3& a, const Vector3& b) { return (a - b).sqrMagnitude() < 1e-10f; }
constexpr bool operator!=(const Vector3& a, const Vector3& b) { return !(a == b); }

}  // namespace engine
