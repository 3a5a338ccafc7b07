/*
 * Holds a path's corners and status, which start out, and after ClearCorners are again, empty and
 * PathInvalid.
 */
#include "engine/navigation/NavMeshPath.h"

#include <algorithm>

namespace engine {

NavMeshPath::NavMeshPath() : Object("NavMeshPath") {}

int NavMeshPath::GetCornersNonAlloc(std::vector<Vector3>& results) const {
  // `results` is never resized: an empty vector receives nothing, and entries past the returned
  // count keep their old values.
  const std::size_t n = std::min(results.size(), corners_.size());
  std::copy_n(corners_.begin(), n, results.begin());
  return static_cast<int>(n);
}

void NavMeshPath::ClearCorners() {
  corners_.clear();
  status_ = NavMeshPathStatus::PathInvalid;
}

float NavMeshPath::Length() const {
  float length = 0.0f;
  for (std::size_t i = 1; i < corners_.size(); ++i) length += Vector3::Distance(corners_[i - 1], corners_[i]);
  return length;
}

void NavMeshPath::Set(std::vector<Vector3> corners, NavMeshPathStatus status) {
  corners_ = std::move(corners);
  status_ = status;
}

}  // namespace engine
