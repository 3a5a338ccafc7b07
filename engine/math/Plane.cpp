/*
 * Builds planes and answers side, ray and closest-point queries, which all rest on the signed
 * distance and so need a unit normal.
 */
#include "engine/math/Plane.h"

#include "engine/math/Mathf.h"

namespace engine {

// normal_ is declared before distance_, so it is already normalised when the distance is computed
// from it.
Plane::Plane(const Vector3& normal, const Vector3& point)
    : normal_(normal.normalized()), distance_(-Vector3::Dot(normal_, point)) {}

Plane::Plane(const Vector3& normal, float distance) : normal_(normal.normalized()), distance_(distance) {}

Plane::Plane(const Vector3& a, const Vector3& b, const Vector3& c)
    : normal_(Vector3::Cross(b - a, c - a).normalized()), distance_(-Vector3::Dot(normal_, a)) {}

bool Plane::SameSide(const Vector3& a, const Vector3& b) const { return GetSide(a) == GetSide(b); }

bool Plane::Raycast(const Ray& ray, float& enter) const {
  const float along = Vector3::Dot(ray.direction(), normal_);
  if (Mathf::Approximately(along, 0.0f)) {
    enter = 0.0f;
    return false;
  }
  // An origin 5 above the plane looking straight down gives -5 / -1 = 5.
  enter = -GetDistanceToPoint(ray.origin()) / along;
  return enter > 0.0f;
}

Vector3 Plane::ClosestPointOnPlane(const Vector3& point) const { return point - normal_ * GetDistanceToPoint(point); }

}  // namespace engine
