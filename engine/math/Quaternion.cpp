/*
 * Creates, converts and blends rotations held as quaternions. Directions become rotations through
 * FromToRotation or, in LookRotation, through an orthonormal basis handed to FromAxes. Slerp, Lerp
 * and RotateTowards end in the unclamped blends, which flip one input when needed because q and -q
 * are the same rotation. Degenerate input, such as a zero axis or direction, mostly falls back to
 * the identity.
 */
#include "engine/math/Quaternion.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {
namespace {

// Rotation whose matrix has the given orthonormal columns.
Quaternion FromAxes(const Vector3& r, const Vector3& u, const Vector3& f) {
  const double m00 = r.x, m10 = r.y, m20 = r.z;
  const double m01 = u.x, m11 = u.y, m21 = u.z;
  const double m02 = f.x, m12 = f.y, m22 = f.z;
  const double trace = m00 + m11 + m22;
  double x, y, z, w;
  // Branch on the largest diagonal term so the square root stays well away
  // from zero.
  if (trace > 0.0) {
    // Here w comes from the diagonal, and x, y and z from differences of mirrored elements. The
    // identity has trace 3, so s is 0.25 and w is 1.
    const double s = 0.5 / std::sqrt(trace + 1.0);
    w = 0.25 / s, x = (m21 - m12) * s, y = (m02 - m20) * s, z = (m10 - m01) * s;
  } else if (m00 > m11 && m00 > m22) {
    // Half turns land in these branches, since their w is 0 and can't be divided by. Half a turn
    // about x has the diagonal 1, -1, -1, so s is 4 and x is 1.
    const double s = 2.0 * std::sqrt(1.0 + m00 - m11 - m22);
    w = (m21 - m12) / s, x = 0.25 * s, y = (m01 + m10) / s, z = (m02 + m20) / s;
  } else if (m11 > m22) {
    const double s = 2.0 * std::sqrt(1.0 + m11 - m00 - m22);
    w = (m02 - m20) / s, x = (m01 + m10) / s, y = 0.25 * s, z = (m12 + m21) / s;
  } else {
    const double s = 2.0 * std::sqrt(1.0 + m22 - m00 - m11);
    w = (m10 - m01) / s, x = (m02 + m20) / s, y = (m12 + m21) / s, z = 0.25 * s;
  }
  return Quaternion(float(x), float(y), float(z), float(w)).normalized();
}

float DegreesIn0To360(double radians) {
  double degrees = std::fmod(radians * (180.0 / 3.14159265358979323846), 360.0);
  // fmod keeps the sign, so -90 becomes 270.
  if (degrees < 0.0) degrees += 360.0;
  const float result = static_cast<float>(degrees);
  // A tiny negative angle plus 360 can round up to 360 as a float, which would fall outside the
  // half-open range.
  return result >= 360.0f ? 0.0f : result;
}

Quaternion Scaled(const Quaternion& q, float s) { return {q.x * s, q.y * s, q.z * s, q.w * s}; }
Quaternion Added(const Quaternion& a, const Quaternion& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }

}  // namespace

Quaternion Quaternion::normalized() const {
  const float length = std::sqrt(Dot(*this, *this));
  // Written as a negated > so that a NaN length also gives the identity.
  if (!(length > 1e-12f)) return identity();
  return Scaled(*this, 1.0f / length);
}

Vector3 Quaternion::eulerAngles() const {
  const Quaternion q = normalized();
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  // Elements of the rotation matrix Ry * Rx * Rz that isolate each angle.
  const double m12 = 2.0 * (y * z - w * x);
  // Rounding can push the sine just past 1, where asin would answer NaN.
  const double sinX = std::clamp(-m12, -1.0, 1.0);
  const double angleX = std::asin(sinX);
  // The limit is reached about 0.06 degrees from straight up or down, where both atan2 calls would
  // get arguments close to zero.
  if (std::fabs(sinX) < 0.9999995) {
    const double m02 = 2.0 * (x * z + w * y), m22 = 1.0 - 2.0 * (x * x + y * y);
    const double m10 = 2.0 * (x * y + w * z), m11 = 1.0 - 2.0 * (x * x + z * z);
    return {DegreesIn0To360(angleX), DegreesIn0To360(std::atan2(m02, m22)), DegreesIn0To360(std::atan2(m10, m11))};
  }
  // Gimbal lock: only y - z (or y + z) is defined; put it all into y.
  const double m00 = 1.0 - 2.0 * (y * y + z * z), m20 = 2.0 * (x * z - w * y);
  return {DegreesIn0To360(angleX), DegreesIn0To360(std::atan2(-m20, m00)), 0.0f};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
  Quaternion q = normalized();
  if (q.w < 0.0f) q = Scaled(q, -1.0f);  // same rotation, angle in 0..180
  // Keeps the square root's argument from going negative when rounding leaves w above 1.
  const double w = std::min(1.0, double(q.w));
  const double sinHalf = std::sqrt(1.0 - w * w);
  if (sinHalf < 1e-7) {
    angle = 0.0f;
    axis = Vector3::right();
    return;
  }
  angle = static_cast<float>(2.0 * std::acos(w)) * Mathf::Rad2Deg;
  axis = Vector3(float(q.x / sinHalf), float(q.y / sinHalf), float(q.z / sinHalf));
}

Quaternion Quaternion::Euler(float x, float y, float z) {
  // Dividing by 360 instead of 180 also halves the angle, as quaternions store half angles: 90
  // degrees becomes pi / 4.
  const auto half = [](float degrees) { return double(degrees) * (3.14159265358979323846 / 360.0); };
  const double hx = half(x), hy = half(y), hz = half(z);
  const Quaternion qx(float(std::sin(hx)), 0, 0, float(std::cos(hx)));
  const Quaternion qy(0, float(std::sin(hy)), 0, float(std::cos(hy)));
  const Quaternion qz(0, 0, float(std::sin(hz)), float(std::cos(hz)));
  return qy * qx * qz;
}

Quaternion Quaternion::AngleAxis(float angle, const Vector3& axis) {
  const Vector3 n = axis.normalized();
  if (n.sqrMagnitude() == 0.0f) return identity();
  const double half = double(angle) * (3.14159265358979323846 / 360.0);
  const float s = float(std::sin(half));
  return {n.x * s, n.y * s, n.z * s, float(std::cos(half))};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
  const Vector3 f = forward.normalized();
  if (f.sqrMagnitude() == 0.0f) return identity();
  const Vector3 right = Vector3::Cross(up.normalized(), f);
  // The squared length is the squared sine of the angle between up and forward, so this catches
  // angles below about 0.0006 degrees, where right has no reliable direction.
  if (right.sqrMagnitude() < 1e-10f) return FromToRotation(Vector3::forward(), f);
  const Vector3 r = right.normalized();
  return FromAxes(r, Vector3::Cross(f, r), f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
  const Vector3 f = from.normalized(), t = to.normalized();
  if (f.sqrMagnitude() == 0.0f || t.sqrMagnitude() == 0.0f) return identity();
  const float d = Vector3::Dot(f, t);
  if (d >= 1.0f - 1e-7f) return identity();
  if (d <= -1.0f + 1e-7f) {
    // Opposite: half a turn about any axis perpendicular to `from`.
    Vector3 axis = Vector3::Cross(Vector3::right(), f);
    // Crossing with right vanishes when `from` lies along x, so up is used there.
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), f);
    return AngleAxis(180.0f, axis);
  }
  // The cross product holds the sine and 1 + d is one plus the cosine, which is the half-angle
  // quaternion up to a factor. Right to up gives (0, 0, 1, 1), normalised to a 90 degree turn
  // about z. Opposite directions would make all four parts vanish, hence the branch above.
  const Vector3 c = Vector3::Cross(f, t);
  return Quaternion(c.x, c.y, c.z, 1.0f + d).normalized();
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
  const float sqr = Dot(q, q);
  if (!(sqr > 0.0f)) return identity();
  // Dividing the conjugate by the squared length gives a true inverse for non-unit quaternions
  // too.
  return Scaled({-q.x, -q.y, -q.z, q.w}, 1.0f / sqr);
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
  const float d = std::min(std::fabs(Dot(a, b)), 1.0f);
  // Turns of less than about 0.16 degrees count as 0, which makes RotateTowards finish by
  // returning its target.
  if (d > 1.0f - 1e-6f) return 0.0f;
  return std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  double cosine = Dot(a, b);
  Quaternion end = b;
  if (cosine < 0.0) cosine = -cosine, end = Scaled(b, -1.0f);  // take the shorter arc
  if (cosine > 0.9995) return LerpUnclamped(a, end, t);  // nearly equal: sin(theta) too small
  const double theta = std::acos(cosine);
  const double sinTheta = std::sin(theta);
  // theta is half the angle between the rotations. For rotations 90 degrees apart and t = 0.5,
  // both weights are sin(22.5) / sin(45), about 0.54.
  const float wa = float(std::sin((1.0 - t) * theta) / sinTheta);
  const float wb = float(std::sin(t * theta) / sinTheta);
  return Added(Scaled(a, wa), Scaled(end, wb)).normalized();
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  const Quaternion end = Dot(a, b) < 0.0f ? Scaled(b, -1.0f) : b;
  // Blends along the chord and normalises, so the turning speed varies slightly with t, unlike in
  // SlerpUnclamped.
  return Added(Scaled(a, 1.0f - t), Scaled(end, t)).normalized();
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
  const float angle = Angle(from, to);
  // Also keeps the division below from being by zero.
  if (angle == 0.0f) return to;
  // With 90 degrees to go and a limit of 30, t is 1/3; the cap at 1 prevents overshooting.
  return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

}  // namespace engine
