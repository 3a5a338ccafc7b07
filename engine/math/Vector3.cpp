/*
 * Implements the Vector3 operations that need square roots or Mathf, including the damped spring
 * that Vector2 also uses. Functions that divide by a length guard against a zero or tiny one
 * first. SmoothDamp keeps its state in the caller's currentVelocity, which must be passed back
 * unchanged on the next step for the motion to stay smooth.
 */
#include "engine/math/Vector3.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

Vector3 Vector3::positiveInfinity() { return {Mathf::Infinity, Mathf::Infinity, Mathf::Infinity}; }
Vector3 Vector3::negativeInfinity() {
  return {Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity};
}

float Vector3::magnitude() const { return std::sqrt(sqrMagnitude()); }

Vector3 Vector3::normalized() const {
  const float length = magnitude();
  // The threshold avoids dividing by a length so small that the direction is mostly rounding
  // error.
  return length > 1e-5f ? *this / length : zero();
}

float Vector3::Distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }

Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
  const Vector3 delta = target - current;
  const float distance = delta.magnitude();
  // Returning the target itself makes arrival exact. The zero test also covers a negative step,
  // where the division below would be 0 / 0.
  if (distance <= maxDistanceDelta || distance == 0.0f) return target;
  return current + delta / distance * maxDistanceDelta;
}

Vector3 Vector3::Min(const Vector3& a, const Vector3& b) {
  return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
}
Vector3 Vector3::Max(const Vector3& a, const Vector3& b) {
  return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
  // An infinite maxLength leaves a finite v unchanged, so SmoothDamp accepts an infinite maxSpeed
  // as no limit.
  return v.sqrMagnitude() > maxLength * maxLength ? v.normalized() * maxLength : v;
}

Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal) {
  const float sqr = onNormal.sqrMagnitude();
  if (sqr < Mathf::Epsilon) return zero();
  return onNormal * (Dot(v, onNormal) / sqr);
}

// Removes the part along the normal, which need not be unit length. For a nearly zero normal
// Project returns zero and v comes back unchanged.
Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) { return v - Project(v, planeNormal); }

Vector3 Vector3::Reflect(const Vector3& inDirection, const Vector3& inNormal) {
  return inDirection - inNormal * (2.0f * Dot(inNormal, inDirection));
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
  // In double: float products of tiny vectors would underflow to zero,
  // so only a real zero vector has no angle.
  const double fx = from.x, fy = from.y, fz = from.z, tx = to.x, ty = to.y, tz = to.z;
  const double denominator = std::sqrt((fx * fx + fy * fy + fz * fz) * (tx * tx + ty * ty + tz * tz));
  // Written as a negated test so that a NaN denominator also returns 0.
  if (!(denominator > 0.0)) return 0.0f;
  const double cosine = std::clamp((fx * tx + fy * ty + fz * tz) / denominator, -1.0, 1.0);
  return static_cast<float>(std::acos(cosine)) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  // The axis affects the sign alone; the angle is not measured in the plane around it. From
  // forward to right, the cross product is up, so about up the result is +90.
  return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::SmoothDamp(const Vector3& current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
  // Also protects the division by deltaTime below. A zero, negative or NaN step leaves the
  // velocity untouched.
  if (!(deltaTime > 0.0f)) return current;
  // The scalar spring of Mathf::SmoothDamp applied along the offset, with
  // maxSpeed limiting the offset's length rather than each component.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float k = omega * deltaTime;
  const float decay = 1.0f / (1.0f + k + 0.48f * k * k + 0.235f * k * k * k);

  const Vector3 originalTarget = target;
  const Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
  // Pulls the target in to match the limited offset; originalTarget keeps the real one for the
  // overshoot test.
  target = current - change;

  // Must be computed before currentVelocity changes, since the output below relies on the old
  // velocity. From 0 towards 10 at rest, with the values above, change and temp are both -10, the
  // new velocity is about 14.7 and the output about 2.63.
  const Vector3 temp = (currentVelocity + change * omega) * deltaTime;
  currentVelocity = (currentVelocity - temp * omega) * decay;
  Vector3 output = target + (change + temp) * decay;

  // Do not overshoot: once past the original target, stop on it.
  if (Dot(originalTarget - current, output - originalTarget) > 0.0f) {
    output = originalTarget;
    // output already equals the target here, so this sets the velocity to zero.
    currentVelocity = (output - originalTarget) / deltaTime;
  }
  return output;
}

}  // namespace engine
