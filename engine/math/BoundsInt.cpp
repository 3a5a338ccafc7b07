/*
 * Implements the whole-cell box operations, where the max corner is exclusive and the centre may
 * fall on a half cell.
 */
#include "engine/math/BoundsInt.h"

#include <algorithm>

namespace engine {

Vector3 BoundsInt::center() const {
  return Vector3(position) + Vector3(size) * 0.5f;
}

void BoundsInt::SetMinMax(const Vector3Int& min, const Vector3Int& max) {
  position = min;
  size = max - min;
}

bool BoundsInt::Contains(const Vector3Int& p) const {
  const Vector3Int lo = min(), hi = max();
  return p.x >= lo.x && p.x < hi.x && p.y >= lo.y && p.y < hi.y && p.z >= lo.z && p.z < hi.z;
}

void BoundsInt::ClampToBounds(const BoundsInt& bounds) {
  const Vector3Int lo = Vector3Int::Max(min(), bounds.min());
  // Raising hi to at least lo prevents negative sizes: clipping 0..3 to 5..8 gives lo 5, hi 5 and
  // size 0.
  const Vector3Int hi = Vector3Int::Max(lo, Vector3Int::Min(max(), bounds.max()));
  SetMinMax(lo, hi);
}

}  // namespace engine
