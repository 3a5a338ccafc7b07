#pragma once

#include <vector>

#include "engine/math/Vector3.h"
#include "engine/tween/PathType.h"

namespace engine {

// A path through points, walked at constant speed: PointAt(u) answers the
// point at fraction u of the path's length. Each curved segment is split into
// `resolution` pieces whose arc lengths (by quadrature) make the length
// table; inside a piece the curve parameter for a distance is found by
// Newton steps, so the speed stays even however sharp the turns. Linear
// paths are exact.
// Open Catmull-Rom paths continue their end segments straight outwards for
// the end tangents; closed paths wrap around.
class TweenPath {
 public:
  TweenPath() = default;
  TweenPath(std::vector<Vector3> waypoints, PathType type, int resolution = 10, bool closed = false);

  // Builds the point list and the length table. With `start`, the path
  // begins there (unless it already coincides with the first waypoint).
  void Build(const Vector3* start = nullptr);

  // Point at fraction u (clamped to 0..1) of the length.
  Vector3 PointAt(float u) const;
  // Point at curve parameter t (0..1) of segment `segment` (not constant speed).
  Vector3 SegmentPoint(int segment, float t) const;

  float length() const noexcept { return length_; }
  bool isBuilt() const noexcept { return built_; }
  PathType type() const noexcept { return type_; }
  int resolution() const noexcept { return resolution_; }
  bool closed() const noexcept { return closed_; }
  // The points the path runs through, after Build (start included; a closed
  // path does not repeat its first point).
  const std::vector<Vector3>& points() const noexcept { return points_; }
  const std::vector<Vector3>& waypoints() const noexcept { return waypoints_; }
  int segmentCount() const noexcept;

 private:
  Vector3 ControlPoint(int index) const;
  Vector3 SegmentDerivative(int segment, float t) const;
  // Arc length of `segment` between parameters a and b.
  float ArcLength(int segment, float a, float b) const;

  std::vector<Vector3> waypoints_;
  std::vector<Vector3> points_;
  std::vector<float> lengths_;  // cumulative, one entry per piece boundary
  PathType type_ = PathType::Linear;
  int resolution_ = 10;
  bool closed_ = false;
  bool built_ = false;
  float length_ = 0.0f;
};

}  // namespace engine
