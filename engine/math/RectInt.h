/*
 * Describes a block of grid cells by a corner and a size that may be negative. The edge accessors
 * put the corners in order, and the hit tests and clipping build on them rather than on the raw
 * fields.
 */
#pragma once

#include "engine/math/Vector2Int.h"

namespace engine {

// A rectangle of whole cells (x, y, width, height); cells run from min
// (inclusive) to max (exclusive).
struct RectInt {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  constexpr RectInt() = default;
  constexpr RectInt(int x, int y, int width, int height) : x(x), y(y), width(width), height(height) {}
  constexpr RectInt(const Vector2Int& position, const Vector2Int& size)
      : x(position.x), y(position.y), width(size.x), height(size.y) {}

  constexpr Vector2Int position() const { return {x, y}; }
  constexpr Vector2Int size() const { return {width, height}; }
  // A negative width extends to the left: x 5, width -2 covers cells 3 and 4, so xMin is 3 and
  // xMax is 5. x + width must fit in an int.
  constexpr int xMin() const { return width < 0 ? x + width : x; }
  constexpr int xMax() const { return width < 0 ? x : x + width; }
  constexpr int yMin() const { return height < 0 ? y + height : y; }
  constexpr int yMax() const { return height < 0 ? y : y + height; }
  constexpr Vector2Int min() const { return {xMin(), yMin()}; }
  constexpr Vector2Int max() const { return {xMax(), yMax()}; }
  Vector2 center() const;
  // Stores max - min unchecked, so swapped corners give a negative size.
  void SetMinMax(const Vector2Int& min, const Vector2Int& max);
  bool Contains(const Vector2Int& point) const;
  // Strict, as Rect::Overlaps.
  bool Overlaps(const RectInt& other) const;
  // Clips this rectangle to `bounds`.
  void ClampToBounds(const RectInt& bounds);
};

// Compares the raw fields: x 5, width -2 differs from x 3, width 2 although both cover the same
// cells.
constexpr bool operator==(const RectInt& a, const RectInt& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
constexpr bool operator!=(const RectInt& a, const RectInt& b) { return !(a == b); }

}  // namespace engine
