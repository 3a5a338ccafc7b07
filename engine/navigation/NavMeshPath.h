#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector3.h"

namespace engine {

enum class NavMeshPathStatus : int { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

// A path as corner points from start to end. Partial paths end at the mesh
// point nearest the unreachable target.
class NavMeshPath : public Object {
  ENGINE_OBJECT(NavMeshPath, Object)

 public:
  NavMeshPath();

  const std::vector<Vector3>& corners() const noexcept { return corners_; }
  NavMeshPathStatus status() const noexcept { return status_; }
  // Copies up to results.size() corners; answers the number copied.
  int GetCornersNonAlloc(std::vector<Vector3>& results) const;
  void ClearCorners();
  // Length along the corners.
  float Length() const;

  void Set(std::vector<Vector3> corners, NavMeshPathStatus status);
  std::vector<Vector3>& mutableCorners() { return corners_; }
  void setStatus(NavMeshPathStatus status) { status_ = status; }

 private:
  std::vector<Vector3> corners_;
  NavMeshPathStatus status_ = NavMeshPathStatus::PathInvalid;
};

}  // namespace engine
