/*
 * Gives integer rectangles their centre, hit tests and clipping. The tests and the clip work from
 * the min and max edges, so a negative width or height needs no flag here.
 */
#include "engine/math/RectInt.h"

#include <algorithm>

namespace engine {

Vector2 RectInt::center() const {
  // Converted before halving, so an odd width keeps its half: x 0, width 3 gives 1.5.
  return {static_cast<float>(x) + static_cast<float>(width) * 0.5f,
          static_cast<float>(y) + static_cast<float>(height) * 0.5f};
}

void RectInt::SetMinMax(const Vector2Int& min, const Vector2Int& max) {
  x = min.x, y = min.y, width = max.x - min.x, height = max.y - min.y;
}

bool RectInt::Contains(const Vector2Int& p) const {
  return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
}

bool RectInt::Overlaps(const RectInt& o) const {
  return o.xMin() < xMax() && o.xMax() > xMin() && o.yMin() < yMax() && o.yMax() > yMin();
}

void RectInt::ClampToBounds(const RectInt& bounds) {
  const Vector2Int lo = Vector2Int::Max(min(), bounds.min());
  // Raising hi to lo keeps the size from going negative when the two do not meet: 0..2 clipped to
  // 5..9 gives lo 5, hi 5, width 0. A rectangle past the far side, 10..12, ends empty at 10,
  // outside the bounds.
  const Vector2Int hi = Vector2Int::Max(lo, Vector2Int::Min(max(), bounds.max()));
  SetMinMax(lo, hi);
}

}  // namespace engine
