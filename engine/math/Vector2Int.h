/*
 * Provides integer 2D arithmetic that stays in int until a length or a Vector2 is asked for.
 * Conversion to Vector2 is implicit, while the way back goes through a named rounding function, so
 * the caller has to choose how fractions are dropped. The int arithmetic is unchecked, and results
 * must fit in an int.
 */
#pragma once

#include <cassert>

#include "engine/math/Vector2.h"

namespace engine {

// A 2D vector of ints (grid cells, pixel sizes). Equality is exact.
struct Vector2Int {
  int x = 0;
  int y = 0;

  constexpr Vector2Int() = default;
  constexpr Vector2Int(int x, int y) : x(x), y(y) {}
  // Floats hold whole numbers exactly up to 16777216; larger components may be rounded.
  constexpr operator Vector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }

  static constexpr Vector2Int zero() { return {0, 0}; }
  static constexpr Vector2Int one() { return {1, 1}; }
  static constexpr Vector2Int up() { return {0, 1}; }
  static constexpr Vector2Int down() { return {0, -1}; }
  static constexpr Vector2Int left() { return {-1, 0}; }
  static constexpr Vector2Int right() { return {1, 0}; }

  // An index other than 0 or 1 is asserted; with asserts disabled it yields y.
  constexpr int& operator[](int i) {
    assert(i >= 0 && i < 2);
    return i == 0 ? x : y;
  }
  constexpr int operator[](int i) const {
    assert(i >= 0 && i < 2);
    return i == 0 ? x : y;
  }

  void Set(int newX, int newY) { x = newX, y = newY; }
  // Stays in int and overflows sooner than magnitude(), which works in double: (32768, 32768)
  // would give 2147483648, one more than a 32-bit int holds.
  constexpr int sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const;
  // Clamps each component into min..max.
  void Clamp(const Vector2Int& min, const Vector2Int& max);

  constexpr Vector2Int& operator+=(const Vector2Int& o) { x += o.x, y += o.y; return *this; }
  constexpr Vector2Int& operator-=(const Vector2Int& o) { x -= o.x, y -= o.y; return *this; }
  constexpr Vector2Int& operator*=(int s) { x *= s, y *= s; return *this; }

  static float Distance(const Vector2Int& a, const Vector2Int& b);
  static Vector2Int Min(const Vector2Int& a, const Vector2Int& b);
  static Vector2Int Max(const Vector2Int& a, const Vector2Int& b);
  static constexpr Vector2Int Scale(const Vector2Int& a, const Vector2Int& b) { return {a.x * b.x, a.y * b.y}; }
  // Per component with the Mathf rules (rounding halves to even).
  static Vector2Int RoundToInt(const Vector2& v);
  // Floor and ceiling differ from a cast on negative values: -1.5 floors to -2, and -0.5 floors to
  // -1 rather than 0.
  static Vector2Int FloorToInt(const Vector2& v);
  static Vector2Int CeilToInt(const Vector2& v);
};

constexpr Vector2Int operator+(const Vector2Int& a, const Vector2Int& b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2Int operator-(const Vector2Int& a, const Vector2Int& b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2Int operator-(const Vector2Int& v) { return {-v.x, -v.y}; }
// There is no integer division to match: (3, 4) / 2 converts to Vector2 and gives (1.5, 2).
constexpr Vector2Int operator*(const Vector2Int& v, int s) { return {v.x * s, v.y * s}; }
constexpr Vector2Int operator*(int s, const Vector2Int& v) { return {v.x * s, v.y * s}; }
constexpr Vector2Int operator*(const Vector2Int& a, const Vector2Int& b) { return {a.x * b.x, a.y * b.y}; }
// Without this overload, == would convert to Vector2, where 16777216 and 16777217 become the same
// float.
constexpr bool operator==(const Vector2Int& a, const Vector2Int& b) { return a.x == b.x && a.y == b.y; }
constexpr bool operator!=(const Vector2Int& a, const Vector2Int& b) { return !(a == b); }

}  // namespace engine
