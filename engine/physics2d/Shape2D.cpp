/*
 * Builds world-space circles and quads and tests them against each other or against a point.
 * Overlap first compares the world boxes, then projects both shapes on the axes from Axes and
 * looks for a gap. Circle and Quad also fill min, max and center, which Overlap reads, so shapes
 * should be made through them.
 */
#include "engine/physics2d/Shape2D.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

struct Span {
  float low;
  float high;
};

// The axis must have length 1, or a circle's radius would be out of scale with its projected
// centre. For a quad the span starts inverted, so the first corner sets both ends.
Span Project(const Shape2D& s, const Vector2& axis) {
  if (s.circle) {
    const float c = Vector2::Dot(s.center, axis);
    return {c - s.radius, c + s.radius};
  }
  Span span{std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()};
  for (const Vector2& p : s.points) {
    const float d = Vector2::Dot(p, axis);
    span.low = std::min(span.low, d);
    span.high = std::max(span.high, d);
  }
  return span;
}

Vector2 Normalized(const Vector2& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y);
  return length > 1e-12f ? Vector2(v.x / length, v.y / length) : Vector2(0, 0);
}

// Candidate separating axes: quad edge normals, and for a circle against a
// quad the axis to the quad's nearest corner; two circles use the centre line.
int Axes(const Shape2D& a, const Shape2D& b, std::array<Vector2, 9>& out) {
  // Two quads give at most 8 axes, a quad and a circle 5, two circles 1, so the array of 9 is
  // enough.
  int n = 0;
  for (const Shape2D* s : {&a, &b}) {
    if (s->circle) continue;
    for (int i = 0; i < 4; ++i) {
      const Vector2 edge = s->points[static_cast<std::size_t>((i + 1) % 4)] - s->points[static_cast<std::size_t>(i)];
      const Vector2 axis = Normalized(Vector2(-edge.y, edge.x));
      // An edge of no length, as in a box scaled flat, has no normal and is left out.
      if (axis.x != 0 || axis.y != 0) out[static_cast<std::size_t>(n++)] = axis;
    }
  }
  const Shape2D* round = a.circle ? &a : (b.circle ? &b : nullptr);
  if (round != nullptr) {
    const Shape2D& other = round == &a ? b : a;
    Vector2 toward = other.center - round->center;
    if (!other.circle) {
      float best = std::numeric_limits<float>::max();
      for (const Vector2& p : other.points) {
        const Vector2 d = p - round->center;
        const float dist = Vector2::Dot(d, d);
        if (dist < best) {
          best = dist;
          toward = d;
        }
      }
    }
    Vector2 axis = Normalized(toward);
    if (axis.x == 0 && axis.y == 0) axis = Vector2(1, 0);  // concentric: any axis
    out[static_cast<std::size_t>(n++)] = axis;
  }
  return n;
}

}  // namespace

Shape2D Shape2D::Circle(const Vector2& center, float radius) {
  Shape2D s;
  s.circle = true;
  s.center = center;
  // A negative radius counts by its size, which keeps min at or below max.
  s.radius = std::fabs(radius);
  s.min = Vector2(center.x - s.radius, center.y - s.radius);
  s.max = Vector2(center.x + s.radius, center.y + s.radius);
  return s;
}

Shape2D Shape2D::Quad(const std::array<Vector2, 4>& points) {
  Shape2D s;
  s.points = points;
  // Starts from a real corner; starting from zero would stretch the box to the origin.
  s.min = s.max = points[0];
  Vector2 sum(0, 0);
  for (const Vector2& p : points) {
    s.min = Vector2::Min(s.min, p);
    s.max = Vector2::Max(s.max, p);
    sum = sum + p;
  }
  s.center = Vector2(sum.x / 4, sum.y / 4);
  return s;
}

bool Shape2D::Overlap(const Shape2D& a, const Shape2D& b, Vector2* normal, float* depth) {
  if (a.max.x < b.min.x || b.max.x < a.min.x || a.max.y < b.min.y || b.max.y < a.min.y) return false;
  std::array<Vector2, 9> axes{};
  const int count = Axes(a, b, axes);
  float best = std::numeric_limits<float>::max();
  Vector2 bestAxis(0, 1);
  for (int i = 0; i < count; ++i) {
    const Vector2& axis = axes[static_cast<std::size_t>(i)];
    const Span sa = Project(a, axis);
    const Span sb = Project(b, axis);
    // Takes the shorter way out along this axis: spans 0 to 3 and 2 to 6 give min(3 - 2, 6 - 0) =
    // 1. Zero means touching and still counts; a negative value is a gap, which proves the shapes
    // apart.
    const float overlap = std::min(sa.high - sb.low, sb.high - sa.low);
    if (overlap < 0) return false;
    if (overlap < best) {
      best = overlap;
      bestAxis = axis;
    }
  }
  // The axis sign is arbitrary until here; it is flipped where needed to point from b towards a.
  if (Vector2::Dot(a.center - b.center, bestAxis) < 0) bestAxis = Vector2(-bestAxis.x, -bestAxis.y);
  if (normal != nullptr) *normal = bestAxis;
  if (depth != nullptr) *depth = best;
  return true;
}

bool Shape2D::Contains(const Vector2& point) const {
  if (circle) {
    const Vector2 d = point - center;
    return Vector2::Dot(d, d) <= radius * radius;
  }
  // Inside (or on) every edge of the quad, whichever way it winds.
  int sign = 0;
  for (int i = 0; i < 4; ++i) {
    const Vector2& p = points[static_cast<std::size_t>(i)];
    const Vector2& q = points[static_cast<std::size_t>((i + 1) % 4)];
    // The sign tells on which side of the edge the point lies. For the square (0,0), (2,0), (2,2),
    // (0,2) and the point (3,1), the first edge gives 2 and the second -2, so the point is
    // outside.
    const float cross = (q.x - p.x) * (point.y - p.y) - (q.y - p.y) * (point.x - p.x);
    if (cross == 0) continue;
    const int s = cross > 0 ? 1 : -1;
    if (sign == 0) sign = s;
    if (s != sign) return false;
  }
  return true;
}

}  // namespace engine
