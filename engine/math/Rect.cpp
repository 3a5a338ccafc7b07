/*
 * Tests points and rectangles against a Rect and maps points to and from its 0..1 space. The tests
 * read x and width directly, so a negative size has to pass through Ordered first, which is what
 * allowInverse asks for.
 */
#include "engine/math/Rect.h"

#include "engine/math/Mathf.h"

namespace engine {
namespace {

// The same rectangle with non-negative width and height.
Rect Ordered(const Rect& r) { return Rect::MinMaxRect(r.xMin(), r.yMin(), r.xMax(), r.yMax()); }

}  // namespace

bool Rect::Contains(const Vector2& point, bool allowInverse) const {
  // Ordered turns x 4, width -2 into x 2, width 2, so a point at x 3 is then inside.
  const Rect r = allowInverse ? Ordered(*this) : *this;
  return point.x >= r.x && point.x < r.x + r.width && point.y >= r.y && point.y < r.y + r.height;
}

bool Rect::Overlaps(const Rect& other, bool allowInverse) const {
  const Rect a = allowInverse ? Ordered(*this) : *this;
  const Rect b = allowInverse ? Ordered(other) : other;
  return b.x + b.width > a.x && b.x < a.x + a.width && b.y + b.height > a.y && b.y < a.y + a.height;
}

Vector2 Rect::NormalizedToPoint(const Rect& rect, const Vector2& normalized) {
  return {Mathf::Lerp(rect.x, rect.xMax(), normalized.x), Mathf::Lerp(rect.y, rect.yMax(), normalized.y)};
}

Vector2 Rect::PointToNormalized(const Rect& rect, const Vector2& point) {
  return {Mathf::InverseLerp(rect.x, rect.xMax(), point.x), Mathf::InverseLerp(rect.y, rect.yMax(), point.y)};
}

}  // namespace engine
