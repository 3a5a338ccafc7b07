#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/tween/PathType.h"
#include "engine/tween/Tweener.h"

namespace engine {

class Transform;

// Tweens of a transform's position, rotation and scale. The transform is
// the tween's target: destroying its object kills the tween (nothing is
// written to it afterwards), and TweenManager::Kill(transform) stops them.
// A null transform answers null.
class TransformTweens {
 public:
  static Ref<Tweener> Move(Transform* transform, const Vector3& end, float duration);
  static Ref<Tweener> LocalMove(Transform* transform, const Vector3& end, float duration);
  // Turns along the shorter arc to the rotation of `endEuler` (degrees).
  static Ref<Tweener> Rotate(Transform* transform, const Vector3& endEuler, float duration);
  static Ref<Tweener> LocalRotate(Transform* transform, const Vector3& endEuler, float duration);
  static Ref<Tweener> Scale(Transform* transform, const Vector3& end, float duration);
  static Ref<Tweener> Scale(Transform* transform, float end, float duration);
  // Moves the world position along a path from where the transform is when
  // the tween starts through `waypoints`. lookAhead > 0 (a fraction of the
  // path) also turns it to face along the path.
  static Ref<Tweener> Path(Transform* transform, std::vector<Vector3> waypoints, float duration,
                           PathType type = PathType::Linear, int resolution = 10, bool closed = false,
                           float lookAhead = 0.0f);
  static Ref<Tweener> LocalPath(Transform* transform, std::vector<Vector3> waypoints, float duration,
                                PathType type = PathType::Linear, int resolution = 10, bool closed = false,
                                float lookAhead = 0.0f);
};

}  // namespace engine
