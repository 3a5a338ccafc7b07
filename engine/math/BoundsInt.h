#pragma once

#include "engine/math/Vector3Int.h"

namespace engine {

// An axis-aligned box of whole cells: position is the min corner, the cells
// run from min (inclusive) to max (exclusive).
struct BoundsInt {
  Vector3Int position;
  Vector3Int size;

  BoundsInt() = default;
  BoundsInt(const Vector3Int& position, const Vector3Int& size) : position(position), size(size) {}
  BoundsInt(int x, int y, int z, int sizeX, int sizeY, int sizeZ) : position(x, y, z), size(sizeX, sizeY, sizeZ) {}

  Vector3Int min() const { return position; }
  Vector3Int max() const { return position + size; }
  // Moves the min corner and keeps the max corner.
  void setMin(const Vector3Int& min) { SetMinMax(min, max()); }
  void setMax(const Vector3Int& max) { SetMinMax(position, max); }
  Vector3 center() const;
  void SetMinMax(const Vector3Int& min, const Vector3Int& max);
  bool Contains(const Vector3Int& point) const;
  // Clips this box to `bounds`; a box left without cells gets size 0 on the
  // axes that vanished.
  void ClampToBounds(const BoundsInt& bounds);
};

inline bool operator==(const BoundsInt& a, const BoundsInt& b) { return a.position == b.position && a.size == b.size; }
inline bool operator!=(const BoundsInt& a, const BoundsInt& b) { return !(a == b); }

}  // namespace engine
