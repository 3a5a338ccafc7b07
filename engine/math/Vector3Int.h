/*
 * Provides integer vector arithmetic, nearly all of it usable at compile time. The three ints are
 * public and no invariant ties them together, so they may be written directly, through operator[]
 * or with Set. Compound operators change the object and return it, while the free operators build
 * a new value component by component. Conversion to the float Vector3 is implicit; the way back
 * offered here makes the caller choose a rounding by name.
 */
#pragma once

#include <cassert>

#include "engine/math/Vector3.h"

namespace engine {

// A 3D vector of ints (grid cells). Equality is exact.
struct Vector3Int {
  int x = 0;
  int y = 0;
  int z = 0;

  constexpr Vector3Int() = default;
  // Leaving out z gives a cell in the z = 0 plane, so {3, 4} means (3, 4, 0).
  constexpr Vector3Int(int x, int y, int z = 0) : x(x), y(y), z(z) {}
  // A float holds whole numbers exactly only up to 16777216 in magnitude; larger cell coordinates
  // may be rounded by this conversion.
  constexpr operator Vector3() const {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  }

  static constexpr Vector3Int zero() { return {0, 0, 0}; }
  static constexpr Vector3Int one() { return {1, 1, 1}; }
  static constexpr Vector3Int up() { return {0, 1, 0}; }
  static constexpr Vector3Int down() { return {0, -1, 0}; }
  static constexpr Vector3Int left() { return {-1, 0, 0}; }
  static constexpr Vector3Int right() { return {1, 0, 0}; }
  static constexpr Vector3Int forward() { return {0, 0, 1}; }
  static constexpr Vector3Int back() { return {0, 0, -1}; }

  constexpr int& operator[](int i) {
    assert(i >= 0 && i < 3);
    // With asserts compiled out, an index other than 0 or 1 falls through to z.
    return i == 0 ? x : i == 1 ? y : z;
  }
  constexpr int operator[](int i) const {
    assert(i >= 0 && i < 3);
    return i == 0 ? x : i == 1 ? y : z;
  }

  void Set(int newX, int newY, int newZ) { x = newX, y = newY, z = newZ; }
  // The sum is computed in int, so the components must be small enough for it: (30000, 30000,
  // 30000) would need 2700000000, above the 32-bit maximum of 2147483647.
  constexpr int sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const;
  // Clamps each component into min..max.
  void Clamp(const Vector3Int& min, const Vector3Int& max);

  constexpr Vector3Int& operator+=(const Vector3Int& o) { x += o.x, y += o.y, z += o.z; return *this; }
  constexpr Vector3Int& operator-=(const Vector3Int& o) { x -= o.x, y -= o.y, z -= o.z; return *this; }
  constexpr Vector3Int& operator*=(int s) { x *= s, y *= s, z *= s; return *this; }

  static float Distance(const Vector3Int& a, const Vector3Int& b);
  static Vector3Int Min(const Vector3Int& a, const Vector3Int& b);
  static Vector3Int Max(const Vector3Int& a, const Vector3Int& b);
  static constexpr Vector3Int Scale(const Vector3Int& a, const Vector3Int& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
  }
  // Per component with the Mathf rules (rounding halves to even).
  static Vector3Int RoundToInt(const Vector3& v);
  static Vector3Int FloorToInt(const Vector3& v);
  static Vector3Int CeilToInt(const Vector3& v);
};

constexpr Vector3Int operator+(const Vector3Int& a, const Vector3Int& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vector3Int operator-(const Vector3Int& a, const Vector3Int& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vector3Int operator-(const Vector3Int& v) { return {-v.x, -v.y, -v.z}; }
constexpr Vector3Int operator*(const Vector3Int& v, int s) { return {v.x * s, v.y * s, v.z * s}; }
constexpr Vector3Int operator*(int s, const Vector3Int& v) { return {v.x * s, v.y * s, v.z * s}; }
// Multiplies component by component like Scale, and is not a dot product: (1, 2, 3) * (4, 5, 6)
// gives (4, 10, 18).
constexpr Vector3Int operator*(const Vector3Int& a, const Vector3Int& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
constexpr bool operator==(const Vector3Int& a, const Vector3Int& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
constexpr bool operator!=(const Vector3Int& a, const Vector3Int& b) { return !(a == b); }

}  // namespace engine
