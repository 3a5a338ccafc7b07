#pragma once

#include <array>

#include "engine/math/Vector2.h"

namespace engine {

// A collider's shape in world space on the XY plane: a circle, or a convex
// quad (a box after rotation and scale; any rotation projects to a
// parallelogram). Plain data for the pair tests.
struct Shape2D {
  bool circle = false;
  Vector2 center;
  float radius = 0;
  std::array<Vector2, 4> points{};  // quad corners in order around the shape
  Vector2 min;                      // world box
  Vector2 max;

  static Shape2D Circle(const Vector2& center, float radius);
  static Shape2D Quad(const std::array<Vector2, 4>& points);

  // Whether the shapes overlap or touch. When they do and `normal` is given,
  // it receives the direction that separates `a` from `b` (pointing from b
  // towards a) and `depth` the overlap along it.
  static bool Overlap(const Shape2D& a, const Shape2D& b, Vector2* normal = nullptr, float* depth = nullptr);
  bool Contains(const Vector2& point) const;
};

}  // namespace engine
