/*
 * Implements lengths, per-component limits and float-to-int conversion for integer vectors.
 */
#include "engine/math/Vector2Int.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

// Multiplies in double because the int products could overflow for large components.
float Vector2Int::magnitude() const { return static_cast<float>(std::sqrt(double(x) * x + double(y) * y)); }

void Vector2Int::Clamp(const Vector2Int& min, const Vector2Int& max) {
  // The lower limit is applied last and wins if the limits are crossed: 4 with min 5, max 3
  // becomes 5.
  x = std::max(min.x, std::min(max.x, x));
  y = std::max(min.y, std::min(max.y, y));
}

// The subtraction is still in int, so the differences must fit.
float Vector2Int::Distance(const Vector2Int& a, const Vector2Int& b) { return (a - b).magnitude(); }
Vector2Int Vector2Int::Min(const Vector2Int& a, const Vector2Int& b) { return {std::min(a.x, b.x), std::min(a.y, b.y)}; }
Vector2Int Vector2Int::Max(const Vector2Int& a, const Vector2Int& b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }

Vector2Int Vector2Int::RoundToInt(const Vector2& v) { return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y)}; }
Vector2Int Vector2Int::FloorToInt(const Vector2& v) { return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y)}; }
Vector2Int Vector2Int::CeilToInt(const Vector2& v) { return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y)}; }

}  // namespace engine
