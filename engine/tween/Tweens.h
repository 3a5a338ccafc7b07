#pragma once

#include <functional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/tween/PathType.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tweener.h"

namespace engine {

// Makes tweens. Each plays from the next tween step on; `duration` is in
// seconds (or a speed, after SetSpeedBased). The getter is read once, when
// the tween starts; the setter is called every step. Use SetTarget to tie a
// tween's life to an object.
class Tweens {
 public:
  static Ref<Tweener> To(std::function<float()> getter, std::function<void(const float&)> setter, float end,
                         float duration);
  static Ref<Tweener> To(std::function<Vector2()> getter, std::function<void(const Vector2&)> setter,
                         const Vector2& end, float duration);
  static Ref<Tweener> To(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter,
                         const Vector3& end, float duration);
  static Ref<Tweener> To(std::function<Vector4()> getter, std::function<void(const Vector4&)> setter,
                         const Vector4& end, float duration);
  static Ref<Tweener> To(std::function<Color()> getter, std::function<void(const Color&)> setter, const Color& end,
                         float duration);
  static Ref<Tweener> To(std::function<Quaternion()> getter, std::function<void(const Quaternion&)> setter,
                         const Quaternion& end, float duration);
  // A position along a path through `waypoints`, starting at the getter's
  // position (see TweenPath).
  static Ref<Tweener> Path(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter,
                           std::vector<Vector3> waypoints, float duration, PathType type = PathType::Linear,
                           int resolution = 10, bool closed = false);
  // An empty sequence, linear, playing once.
  static Ref<Sequence> NewSequence();
};

}  // namespace engine
