#pragma once

#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"

namespace engine {

// The plane of points p with Dot(normal, p) + distance == 0. The normal is
// normalised on construction and points to the plane's positive side.
class Plane {
 public:
  Plane() = default;
  Plane(const Vector3& normal, const Vector3& point);
  Plane(const Vector3& normal, float distance);
  // Through three points; the normal follows Cross(b - a, c - a).
  Plane(const Vector3& a, const Vector3& b, const Vector3& c);

  const Vector3& normal() const { return normal_; }
  void setNormal(const Vector3& normal) { normal_ = normal.normalized(); }
  float distance() const { return distance_; }
  void setDistance(float distance) { distance_ = distance; }

  void SetNormalAndPosition(const Vector3& normal, const Vector3& point) { *this = Plane(normal, point); }
  void Set3Points(const Vector3& a, const Vector3& b, const Vector3& c) { *this = Plane(a, b, c); }

  // Signed: positive on the side the normal points to.
  float GetDistanceToPoint(const Vector3& point) const { return Vector3::Dot(normal_, point) + distance_; }
  // True only when the point is strictly on the positive side.
  bool GetSide(const Vector3& point) const { return GetDistanceToPoint(point) > 0.0f; }
  bool SameSide(const Vector3& a, const Vector3& b) const;
  // enter is the distance along the ray to the plane (negative when the
  // plane is behind, 0 when parallel). True only for a hit in front.
  bool Raycast(const Ray& ray, float& enter) const;
  Vector3 ClosestPointOnPlane(const Vector3& point) const;

  void Flip() { normal_ = -normal_, distance_ = -distance_; }
  Plane flipped() const { return Plane(-normal_, -distance_); }
  // Moves the plane by `translation`.
  void Translate(const Vector3& translation) { distance_ -= Vector3::Dot(normal_, translation); }
  static Plane Translate(Plane plane, const Vector3& translation) {
    plane.Translate(translation);
    return plane;
  }

 private:
  Vector3 normal_;
  float distance_ = 0.0f;
};

}  // namespace engine
