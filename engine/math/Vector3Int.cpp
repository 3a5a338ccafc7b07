/*
 * Implements lengths, per-component limits and float-to-int conversion for integer 3D vectors.
 * Results are built component by component, with Mathf deciding how fractions are dropped.
 */
#include "engine/math/Vector3Int.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

float Vector3Int::magnitude() const {
  // The cast to double comes before the multiplication, so large components do not overflow int.
  return static_cast<float>(std::sqrt(double(x) * x + double(y) * y + double(z) * z));
}

void Vector3Int::Clamp(const Vector3Int& min, const Vector3Int& max) {
  // Upper limit first, lower limit last: 12 within 0..8 becomes 8, and with crossed limits min
  // wins.
  x = std::max(min.x, std::min(max.x, x));
  y = std::max(min.y, std::min(max.y, y));
  z = std::max(min.z, std::min(max.z, z));
}

// Subtracts in int before measuring, so the component differences must fit in an int.
float Vector3Int::Distance(const Vector3Int& a, const Vector3Int& b) { return (a - b).magnitude(); }
Vector3Int Vector3Int::Min(const Vector3Int& a, const Vector3Int& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
Vector3Int Vector3Int::Max(const Vector3Int& a, const Vector3Int& b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

Vector3Int Vector3Int::RoundToInt(const Vector3& v) {
  return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y), Mathf::RoundToInt(v.z)};
}
Vector3Int Vector3Int::FloorToInt(const Vector3& v) {
  return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y), Mathf::FloorToInt(v.z)};
}
Vector3Int Vector3Int::CeilToInt(const Vector3& v) {
  return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y), Mathf::CeilToInt(v.z)};
}

}  // namespace engine
