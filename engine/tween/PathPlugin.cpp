/*
 * Turns an eased fraction into a position on a path and, if asked, a facing. Capture builds the
 * path, from the getter's position when there is one, and Apply samples it.
 */
#include "engine/tween/PathPlugin.h"

#include <algorithm>
#include <utility>

namespace engine {

PathPlugin::PathPlugin(Getter getter, Setter setter, TweenPath path)
    : getter_(std::move(getter)), setter_(std::move(setter)), path_(std::move(path)) {}

void PathPlugin::SetLookAhead(float lookAhead, RotationSetter setRotation) {
  lookAhead_ = std::clamp(lookAhead, 0.0f, 1.0f);
  setRotation_ = std::move(setRotation);
}

void PathPlugin::Capture() {
  if (getter_) {
    const Vector3 start = getter_();
    path_.Build(&start);
  } else {
    path_.Build();
  }
}

void PathPlugin::Apply(float eased, int increments) {
  // Overshoot from Back or Elastic is cut off here: the target stops at the path's ends.
  const float u = std::clamp(eased, 0.0f, 1.0f);
  Vector3 offset;
  if (increments != 0 && !path_.points().empty()) {
    // Incremental loops carry on from where the last loop ended.
    offset = (path_.PointAt(1.0f) - path_.PointAt(0.0f)) * static_cast<float>(increments);
  }
  const Vector3 position = path_.PointAt(u) + offset;
  if (setter_) setter_(position);
  if (lookAhead_ <= 0.0f || !setRotation_) return;
  // Near the end, look along the last stretch instead of past it.
  const float ahead = std::min(u + lookAhead_, 1.0f);
  // With u = 0.95 and a look-ahead of 0.1, this looks from 0.9 to 1; at u = 0.3 it is simply 0.3
  // to 0.4.
  const float behind = std::max(ahead - lookAhead_, 0.0f);
  const Vector3 direction = path_.PointAt(ahead) - path_.PointAt(behind);
  if (direction.sqrMagnitude() > 1e-12f) setRotation_(Quaternion::LookRotation(direction));
}

}  // namespace engine
