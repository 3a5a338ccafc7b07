/*
 * Measures a path once and then turns a fraction of its length into a point. Build lists the
 * points and sums the arc length piece by piece; PointAt searches that table for the piece and
 * solves for the curve parameter inside it. Both use ArcLength, so the table and the solver agree.
 * Build must run before PointAt, and may run again with another start because it leaves waypoints_
 * as they are.
 */
#include "engine/tween/TweenPath.h"

#include <algorithm>
#include <utility>

namespace engine {

// The resolution is raised to at least 1 because Build and PointAt divide by it.
TweenPath::TweenPath(std::vector<Vector3> waypoints, PathType type, int resolution, bool closed)
    : waypoints_(std::move(waypoints)), type_(type), resolution_(std::max(1, resolution)), closed_(closed) {}

int TweenPath::segmentCount() const noexcept {
  const int n = static_cast<int>(points_.size());
  if (n < 2) return 0;
  // Four points give three segments when open and four when closed, the last one leading back to
  // the first point.
  return closed_ ? n : n - 1;
}

void TweenPath::Build(const Vector3* start) {
  // The old points go before `start` is read, so `start` must not point into points().
  points_.clear();
  if (start != nullptr && (waypoints_.empty() || !(waypoints_.front() == *start))) points_.push_back(*start);
  points_.insert(points_.end(), waypoints_.begin(), waypoints_.end());
  const int segments = segmentCount();
  // A straight segment has constant speed, so one table entry covers it exactly.
  const int pieces = type_ == PathType::Linear ? 1 : resolution_;
  // The leading 0 lets piece k run from lengths_[k] to lengths_[k + 1]: three curved segments of
  // 10 pieces make 31 entries. With no segments only the 0 remains and length_ is 0.
  lengths_.assign(1, 0.0f);
  lengths_.reserve(static_cast<std::size_t>(segments * pieces) + 1);
  float total = 0.0f;
  for (int s = 0; s < segments; ++s) {
    for (int i = 0; i < pieces; ++i) {
      total += ArcLength(s, static_cast<float>(i) / static_cast<float>(pieces),
                         static_cast<float>(i + 1) / static_cast<float>(pieces));
      lengths_.push_back(total);
    }
  }
  length_ = total;
  built_ = true;
}

Vector3 TweenPath::ControlPoint(int index) const {
  const int n = static_cast<int>(points_.size());
  // In C++ the remainder of a negative index is negative, hence the second step: for -1 of 4
  // points, -1 + 4 gives 3, the last point.
  if (closed_) return points_[static_cast<std::size_t>(((index % n) + n) % n)];
  // Beyond the ends: the end segment mirrored, so the curve leaves and
  // arrives along the straight line of its end segments.
  if (index < 0) return points_[0] * 2.0f - points_[1];
  if (index >= n) return points_[static_cast<std::size_t>(n - 1)] * 2.0f - points_[static_cast<std::size_t>(n - 2)];
  return points_[static_cast<std::size_t>(index)];
}

// The curve passes through p1 at t = 0 and p2 at t = 1, with tangent (p2 - p0) / 2 at p1. The next
// segment starts with the tangent this one ends with, so joints have no kink. Needs at least one
// segment.
Vector3 TweenPath::SegmentPoint(int segment, float t) const {
  const Vector3 p1 = ControlPoint(segment);
  const Vector3 p2 = ControlPoint(segment + 1);
  if (type_ == PathType::Linear) return Vector3::LerpUnclamped(p1, p2, t);
  const Vector3 p0 = ControlPoint(segment - 1);
  const Vector3 p3 = ControlPoint(segment + 2);
  const float t2 = t * t;
  const float t3 = t2 * t;
  return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

// The exact derivative of SegmentPoint by t. Change both together, or the measured lengths no
// longer fit the points.
Vector3 TweenPath::SegmentDerivative(int segment, float t) const {
  const Vector3 p1 = ControlPoint(segment);
  const Vector3 p2 = ControlPoint(segment + 1);
  if (type_ == PathType::Linear) return p2 - p1;
  const Vector3 p0 = ControlPoint(segment - 1);
  const Vector3 p3 = ControlPoint(segment + 2);
  return 0.5f * ((p2 - p0) + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * (2.0f * t) +
                 (3.0f * p1 - p0 - 3.0f * p2 + p3) * (3.0f * t * t));
}

float TweenPath::ArcLength(int segment, float a, float b) const {
  // Five-point Gauss-Legendre: exact for the straight parts, and far below
  // a frame's movement for the curved ones.
  static constexpr float kNodes[5] = {0.0f, -0.5384693101f, 0.5384693101f, -0.9061798459f, 0.9061798459f};
  static constexpr float kWeights[5] = {0.5688888889f, 0.4786286705f, 0.4786286705f, 0.2369268851f, 0.2369268851f};
  // Maps the nodes from -1..1 onto a..b. The weights add up to 2, so a constant speed of 1 yields
  // 2 * half = b - a.
  const float half = 0.5f * (b - a);
  const float mid = 0.5f * (a + b);
  float sum = 0.0f;
  for (int i = 0; i < 5; ++i) sum += kWeights[i] * SegmentDerivative(segment, mid + half * kNodes[i]).magnitude();
  return sum * half;
}

Vector3 TweenPath::PointAt(float u) const {
  if (points_.empty()) return Vector3();
  if (segmentCount() == 0 || length_ <= 0.0f) return points_.front();
  const float distance = std::clamp(u, 0.0f, 1.0f) * length_;
  // The piece whose cumulative range holds the distance.
  auto it = std::upper_bound(lengths_.begin() + 1, lengths_.end(), distance);
  // At u = 1 no entry is greater than the distance, so the last piece is taken. Otherwise pieces
  // of no length are passed over: with lengths 0, 2, 2, 5 and distance 2, the piece from 2 to 5 is
  // chosen.
  if (it == lengths_.end()) --it;
  const auto piece = static_cast<int>(it - lengths_.begin()) - 1;
  const float from = lengths_[static_cast<std::size_t>(piece)];
  const float span = *it - from;
  const float within = span > 0.0f ? (distance - from) / span : 0.0f;
  const int pieces = type_ == PathType::Linear ? 1 : resolution_;
  // With 10 pieces per segment, piece 23 lies in segment 2 and covers t from 0.3 to 0.4.
  const int segment = piece / pieces;
  const float t0 = static_cast<float>(piece % pieces) / static_cast<float>(pieces);
  const float t1 = static_cast<float>(piece % pieces + 1) / static_cast<float>(pieces);
  float t = t0 + (t1 - t0) * within;
  if (type_ != PathType::Linear) {
    // Newton steps on arc length(t0, t) = distance into the piece.
    const float want = distance - from;
    for (int i = 0; i < 3; ++i) {
      const float speed = SegmentDerivative(segment, t).magnitude();
      // Where the curve almost stands still the division would blow up, so the current t is kept.
      if (speed <= 1e-6f) break;
      // The arc length grows with t at the rate `speed`, so the error divided by it is the
      // correction. The clamp stops a step from leaving the piece.
      t = std::clamp(t - (ArcLength(segment, t0, t) - want) / speed, t0, t1);
    }
  }
  return SegmentPoint(segment, t);
}

}  // namespace engine
