#pragma once

#include <cassert>

namespace engine {

// A 2D vector or point. Plain value type: public fields, no invariants.
struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x, float y) : x(x), y(y) {}

  static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
  static constexpr Vector2 one() { return {1.0f, 1.0f}; }
  static constexpr Vector2 up() { return {0.0f, 1.0f}; }
  static constexpr Vector2 down() { return {0.0f, -1.0f}; }
  static constexpr Vector2 left() { return {-1.0f, 0.0f}; }
  static constexpr Vector2 right() { return {1.0f, 0.0f}; }
  static Vector2 positiveInfinity();
  static Vector2 negativeInfinity();

  // 0 is x, 1 is y; other indices are a programming error (asserted; release
  // builds answer y).
  constexpr float& operator[](int i) {
    assert(i >= 0 && i < 2);
    return i == 0 ? x : y;
  }
  constexpr float operator[](int i) const {
    assert(i >= 0 && i < 2);
    return i == 0 ? x : y;
  }

  void Set(float newX, float newY) { x = newX, y = newY; }

  constexpr float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const;
  // Unit vector in the same direction; zero when the length is below 1e-5.
  Vector2 normalized() const;
  void Normalize() { *this = normalized(); }

  constexpr Vector2& operator+=(const Vector2& o) { x += o.x, y += o.y; return *this; }
  constexpr Vector2& operator-=(const Vector2& o) { x -= o.x, y -= o.y; return *this; }
  constexpr Vector2& operator*=(float s) { x *= s, y *= s; return *this; }
  constexpr Vector2& operator/=(float s) { x /= s, y /= s; return *this; }

  static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
  static float Distance(const Vector2& a, const Vector2& b);
  // t is clamped to 0..1.
  static Vector2 Lerp(const Vector2& a, const Vector2& b, float t);
  static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta);
  static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
  static Vector2 Min(const Vector2& a, const Vector2& b);
  static Vector2 Max(const Vector2& a, const Vector2& b);
  static Vector2 ClampMagnitude(const Vector2& v, float maxLength);
  static Vector2 Project(const Vector2& v, const Vector2& onNormal);
  static Vector2 Reflect(const Vector2& inDirection, const Vector2& inNormal);
  // v turned 90 degrees counter-clockwise.
  static constexpr Vector2 Perpendicular(const Vector2& v) { return {-v.y, v.x}; }
  // Unsigned angle in degrees, 0..180; 0 when either vector is zero.
  static float Angle(const Vector2& from, const Vector2& to);
  // Angle in degrees, positive when `to` lies counter-clockwise of `from`.
  static float SignedAngle(const Vector2& from, const Vector2& to);
  static Vector2 Normalize(const Vector2& v) { return v.normalized(); }
  // Mathf::SmoothDamp on the vector as a whole (maxSpeed limits its length).
  static Vector2 SmoothDamp(const Vector2& current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
};

constexpr Vector2 operator+(const Vector2& a, const Vector2& b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator-(const Vector2& a, const Vector2& b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2 operator-(const Vector2& v) { return {-v.x, -v.y}; }
constexpr Vector2 operator*(const Vector2& v, float s) { return {v.x * s, v.y * s}; }
constexpr Vector2 operator*(float s, const Vector2& v) { return {v.x * s, v.y * s}; }
constexpr Vector2 operator/(const Vector2& v, float s) { return {v.x / s, v.y / s}; }
// Component-wise.
constexpr Vector2 operator*(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
constexpr Vector2 operator/(const Vector2& a, const Vector2& b) { return {a.x / b.x, a.y / b.y}; }

// Approximate: the difference is shorter than 0.00001.
constexpr bool operator==(const Vector2& a, const Vector2& b) { return (a - b).sqrMagnitude() < 1e-10f; }
constexpr bool operator!=(const Vector2& a, const Vector2& b) { return !(a == b); }

}  // namespace engine
