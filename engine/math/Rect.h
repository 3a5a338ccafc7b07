#pragma once

#include "engine/math/Vector2.h"

namespace engine {

// A 2D rectangle from (x, y) with width and height. The edge setters move
// one edge and keep the opposite one.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}
  constexpr Rect(const Vector2& position, const Vector2& size)
      : x(position.x), y(position.y), width(size.x), height(size.y) {}

  static constexpr Rect zero() { return {}; }
  static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }

  void Set(float newX, float newY, float newWidth, float newHeight) {
    x = newX, y = newY, width = newWidth, height = newHeight;
  }

  constexpr Vector2 position() const { return {x, y}; }
  void setPosition(const Vector2& p) { x = p.x, y = p.y; }
  constexpr Vector2 size() const { return {width, height}; }
  void setSize(const Vector2& s) { width = s.x, height = s.y; }
  constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Keeps the size.
  void setCenter(const Vector2& c) { x = c.x - width * 0.5f, y = c.y - height * 0.5f; }
  constexpr Vector2 min() const { return {xMin(), yMin()}; }
  void setMin(const Vector2& m) { setXMin(m.x), setYMin(m.y); }
  constexpr Vector2 max() const { return {xMax(), yMax()}; }
  void setMax(const Vector2& m) { setXMax(m.x), setYMax(m.y); }

  // With a negative width or height the min edge is the one at x + width.
  constexpr float xMin() const { return width < 0 ? x + width : x; }
  constexpr float xMax() const { return width < 0 ? x : x + width; }
  constexpr float yMin() const { return height < 0 ? y + height : y; }
  constexpr float yMax() const { return height < 0 ? y : y + height; }
  void setXMin(float v) { const float right = xMax(); x = v, width = right - v; }
  void setXMax(float v) { width = v - x; }
  void setYMin(float v) { const float top = yMax(); y = v, height = top - v; }
  void setYMax(float v) { height = v - y; }

  // Min edges inclusive, max edges exclusive. allowInverse treats a negative
  // width or height as a rectangle extending the other way; without it such
  // a rectangle contains nothing.
  bool Contains(const Vector2& point, bool allowInverse = false) const;
  // Strict: rectangles that only share an edge do not overlap.
  bool Overlaps(const Rect& other, bool allowInverse = false) const;

  // Point from normalised 0..1 coordinates inside the rectangle, and back
  // (clamped to 0..1).
  static Vector2 NormalizedToPoint(const Rect& rect, const Vector2& normalized);
  static Vector2 PointToNormalized(const Rect& rect, const Vector2& point);
};

// Exact, field by field.
constexpr bool operator==(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
constexpr bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }

}  // namespace engine
