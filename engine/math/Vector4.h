/*
 * Defines a plain four-float value type whose simple arithmetic is constexpr and inline, while
 * operations needing the maths library are only declared here. The members are public and carry no
 * invariant, so a vector is not kept normalized after a change. Shorter vectors convert to it
 * silently, but dropping components takes a cast. Arithmetic treats w like the other three
 * components, which also affects lengths, dot products and equality.
 */
#pragma once

#include <cassert>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

// A 4-component vector (homogeneous points, shader parameters, packed data).
struct Vector4 {
  // Every component defaults to zero, w included; a homogeneous point therefore needs its w set by
  // the caller.
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  constexpr Vector4() = default;
  constexpr Vector4(float x, float y, float z = 0.0f, float w = 0.0f) : x(x), y(y), z(z), w(w) {}
  // Widening is implicit (missing components 0); narrowing back is explicit.
  constexpr Vector4(const Vector3& v) : x(v.x), y(v.y), z(v.z), w(0.0f) {}
  // Because w becomes 0, a widened position acts as a direction under a homogeneous transform;
  // pass w = 1 explicitly for a point.
  constexpr Vector4(const Vector2& v) : x(v.x), y(v.y), z(0.0f), w(0.0f) {}
  // Drops w without dividing by it, so a projected point needs its perspective divide before this
  // cast.
  constexpr explicit operator Vector3() const { return {x, y, z}; }
  constexpr explicit operator Vector2() const { return {x, y}; }

  static constexpr Vector4 zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  static constexpr Vector4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  static Vector4 positiveInfinity();
  static Vector4 negativeInfinity();

  // 0 x .. 3 w; other indices are a programming error (asserted; release
  // builds answer w).
  constexpr float& operator[](int i) {
    assert(i >= 0 && i < 4);
    return i == 0 ? x : i == 1 ? y : i == 2 ? z : w;
  }
  constexpr float operator[](int i) const {
    assert(i >= 0 && i < 4);
    return i == 0 ? x : i == 1 ? y : i == 2 ? z : w;
  }

  void Set(float newX, float newY, float newZ, float newW) { x = newX, y = newY, z = newZ, w = newW; }

  // Cheaper than magnitude() as it takes no root; compare it with a squared limit, for example 25
  // for a length of 5.
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float magnitude() const;
  // Unit vector in the same direction; zero when the length is below 1e-5.
  Vector4 normalized() const;
  // Changes this vector in place, whereas the static Normalize further down returns a new one and
  // leaves its argument alone. A vector too short to normalize becomes zero here.
  void Normalize() { *this = normalized(); }

  constexpr Vector4& operator+=(const Vector4& o) { x += o.x, y += o.y, z += o.z, w += o.w; return *this; }
  constexpr Vector4& operator-=(const Vector4& o) { x -= o.x, y -= o.y, z -= o.z, w -= o.w; return *this; }
  constexpr Vector4& operator*=(float s) { x *= s, y *= s, z *= s, w *= s; return *this; }
  // There is no check on s: dividing by zero gives infinities or NaN under IEEE arithmetic, so the
  // caller must rule it out.
  constexpr Vector4& operator/=(float s) { x /= s, y /= s, z /= s, w /= s; return *this; }

  static constexpr float Dot(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  static float Distance(const Vector4& a, const Vector4& b);
  // t is clamped to 0..1.
  static Vector4 Lerp(const Vector4& a, const Vector4& b, float t);
  // A t outside 0..1 extrapolates: from 2 to 6 with t = 1.5 a component becomes 2 + 4 * 1.5 = 8.
  // At t = 1 rounding can leave the result slightly off b when the two differ greatly in size.
  static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
  }
  static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta);
  // The componentwise product has to be asked for by name, since the * operators below take only a
  // scalar.
  static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
  }
  static Vector4 Min(const Vector4& a, const Vector4& b);
  static Vector4 Max(const Vector4& a, const Vector4& b);
  static Vector4 ClampMagnitude(const Vector4& v, float maxLength);
  // Zero when onNormal is (nearly) zero.
  static Vector4 Project(const Vector4& v, const Vector4& onNormal);
  static Vector4 Normalize(const Vector4& v) { return v.normalized(); }
};

constexpr Vector4 operator+(const Vector4& a, const Vector4& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Vector4 operator-(const Vector4& a, const Vector4& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Vector4 operator-(const Vector4& v) { return {-v.x, -v.y, -v.z, -v.w}; }
constexpr Vector4 operator*(const Vector4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
constexpr Vector4 operator*(float s, const Vector4& v) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
constexpr Vector4 operator/(const Vector4& v, float s) { return {v.x / s, v.y / s, v.z / s, v.w / s}; }

// Approximate: the difference is shorter than 0.00001.
constexpr bool operator==(const Vector4& a, const Vector4& b) { return (a - b).sqrMagnitude() < 1e-10f; }
// Follows the approximate equality, so two vectors 0.000005 apart are not different. Such
// closeness does not chain: a may equal b and b equal c while a and c differ.
constexpr bool operator!=(const Vector4& a, const Vector4& b) { return !(a == b); }

}  // namespace engine
