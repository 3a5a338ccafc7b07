/*
 * Implements the Vector2 operations that need square roots, Mathf or Vector3. Lengths come from
 * sqrMagnitude, and the functions that divide by a length guard against a zero or tiny one first.
 * SmoothDamp has no spring of its own: it widens to Vector3 and narrows the result.
 */
#include "engine/math/Vector2.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"

namespace engine {

Vector2 Vector2::positiveInfinity() { return {Mathf::Infinity, Mathf::Infinity}; }
Vector2 Vector2::negativeInfinity() { return {Mathf::NegativeInfinity, Mathf::NegativeInfinity}; }

float Vector2::magnitude() const { return std::sqrt(sqrMagnitude()); }

Vector2 Vector2::normalized() const {
  const float length = magnitude();
  return length > 1e-5f ? *this / length : zero();
}

float Vector2::Distance(const Vector2& a, const Vector2& b) { return (a - b).magnitude(); }

Vector2 Vector2::Lerp(const Vector2& a, const Vector2& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
  const Vector2 delta = target - current;
  const float distance = delta.magnitude();
  // The zero test matters for a negative step, which moves away from the target: with no distance
  // there is no direction, and the division below would be 0 / 0.
  if (distance <= maxDistanceDelta || distance == 0.0f) return target;
  return current + delta / distance * maxDistanceDelta;
}

// fmin and fmax return the other operand when one is NaN, so a NaN component does not spread.
Vector2 Vector2::Min(const Vector2& a, const Vector2& b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y)}; }
Vector2 Vector2::Max(const Vector2& a, const Vector2& b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y)}; }

Vector2 Vector2::ClampMagnitude(const Vector2& v, float maxLength) {
  // Compares squares to avoid a root when nothing is clamped. (3, 4) with limit 2: 25 > 4, giving
  // (1.2, 1.6).
  return v.sqrMagnitude() > maxLength * maxLength ? v.normalized() * maxLength : v;
}

Vector2 Vector2::Project(const Vector2& v, const Vector2& onNormal) {
  const float sqr = onNormal.sqrMagnitude();
  if (sqr < Mathf::Epsilon) return zero();
  // Dividing by the squared length means onNormal need not be a unit vector: (3, 4) onto (2, 0) is
  // (2, 0) * 6 / 4 = (3, 0).
  return onNormal * (Dot(v, onNormal) / sqr);
}

Vector2 Vector2::Reflect(const Vector2& inDirection, const Vector2& inNormal) {
  // Expects a unit normal. (1, -1) off (0, 1) has dot -1 and becomes (1, 1).
  return inDirection - inNormal * (2.0f * Dot(inNormal, inDirection));
}

float Vector2::Angle(const Vector2& from, const Vector2& to) {
  // In double: float products of tiny vectors would underflow to zero,
  // so only a real zero vector has no angle.
  const double fx = from.x, fy = from.y, tx = to.x, ty = to.y;
  const double denominator = std::sqrt((fx * fx + fy * fy) * (tx * tx + ty * ty));
  if (!(denominator > 0.0)) return 0.0f;
  // Rounding can push the quotient slightly past 1, where acos would return NaN.
  const double cosine = std::clamp((fx * tx + fy * ty) / denominator, -1.0, 1.0);
  return static_cast<float>(std::acos(cosine)) * Mathf::Rad2Deg;
}

float Vector2::SignedAngle(const Vector2& from, const Vector2& to) {
  // The 2D cross product gives the side: from (1, 0) to (0, 1) it is 1, so the angle is +90.
  return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
}

Vector2 Vector2::SmoothDamp(const Vector2& current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
  // A local copy is needed because the 3D version updates a Vector3 by reference; z starts at 0
  // and is dropped again afterwards.
  Vector3 velocity = currentVelocity;
  const Vector3 result = Vector3::SmoothDamp(current, target, velocity, smoothTime, maxSpeed, deltaTime);
  currentVelocity = static_cast<Vector2>(velocity);
  return static_cast<Vector2>(result);
}

}  // namespace engine
