/*
 * Implements the Vector4 operations that need a square root, fmin/fmax or the Mathf helpers.
 * Lengths come from magnitude(), which counts all four components, w included. The functions that
 * divide by a length or squared length first test for a tiny or zero divisor.
 */
#include "engine/math/Vector4.h"

#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

Vector4 Vector4::positiveInfinity() {
  return {Mathf::Infinity, Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
}
Vector4 Vector4::negativeInfinity() {
  return {Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity};
}

float Vector4::magnitude() const { return std::sqrt(sqrMagnitude()); }

Vector4 Vector4::normalized() const {
  const float length = magnitude();
  // (3, 4, 0, 0) has length 5 and becomes (0.6, 0.8, 0, 0). A NaN length fails the comparison too
  // and yields zero.
  return length > 1e-5f ? *this / length : zero();
}

float Vector4::Distance(const Vector4& a, const Vector4& b) { return (a - b).magnitude(); }

Vector4 Vector4::Lerp(const Vector4& a, const Vector4& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vector4 Vector4::MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta) {
  const Vector4 delta = target - current;
  const float distance = delta.magnitude();
  // Returning target itself lands on it without rounding error. The zero test still matters when
  // maxDistanceDelta is negative: the first test then fails, and the division below would be 0 /
  // 0.
  if (distance <= maxDistanceDelta || distance == 0.0f) return target;
  return current + delta / distance * maxDistanceDelta;
}

Vector4 Vector4::Min(const Vector4& a, const Vector4& b) {
  // fmin and fmax ignore a NaN when the other operand is a number, so the number wins.
  return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z), std::fmin(a.w, b.w)};
}
Vector4 Vector4::Max(const Vector4& a, const Vector4& b) {
  return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z), std::fmax(a.w, b.w)};
}

Vector4 Vector4::ClampMagnitude(const Vector4& v, float maxLength) {
  // Comparing squares spares the square root for vectors already short enough, which come back
  // unchanged.
  return v.sqrMagnitude() > maxLength * maxLength ? v.normalized() * maxLength : v;
}

Vector4 Vector4::Project(const Vector4& v, const Vector4& onNormal) {
  const float sqr = onNormal.sqrMagnitude();
  if (sqr < Mathf::Epsilon) return zero();
  // Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0, 0) onto (2,
  // 0, 0, 0) gives 6 / 4 = 1.5, hence (3, 0, 0, 0).
  return onNormal * (Dot(v, onNormal) / sqr);
}

}  // namespace engine
