/*
 * Builds tweens that read and write a transform through small lambdas. Each public method picks a
 * getter and setter pair, world or local, and passes it to Tweens::To or, for paths, to a
 * PathPlugin. The result goes through Targeted, which ties it to the transform. The lambdas hold
 * only a raw pointer, so that tie is what stops the tween from calling them after the transform is
 * destroyed.
 */
#include "engine/tween/TransformTweens.h"

#include <memory>
#include <utility>

#include "engine/core/Transform.h"
#include "engine/tween/PathPlugin.h"
#include "engine/tween/Tweens.h"

namespace engine {
namespace {

// The tween checks its target before each move and, if it is gone, kills itself instead of
// writing.
Ref<Tweener> Targeted(Ref<Tweener> tween, Transform* transform) {
  tween->SetTarget(transform);
  return tween;
}

// Shared by Path and LocalPath; `local` selects the space for both the position and the look-ahead
// rotation, so the two cannot end up in different spaces.
Ref<Tweener> MakePath(Transform* transform, std::vector<Vector3> waypoints, float duration, PathType type,
                      int resolution, bool closed, float lookAhead, bool local) {
  // Checked before any lambda captures the pointer, since they all use it without a test of their
  // own.
  if (transform == nullptr) return nullptr;
  PathPlugin::Getter get;
  PathPlugin::Setter set;
  if (local) {
    get = [transform] { return transform->localPosition(); };
    set = [transform](const Vector3& v) { transform->setLocalPosition(v); };
  } else {
    get = [transform] { return transform->position(); };
    set = [transform](const Vector3& v) { transform->setPosition(v); };
  }
  auto plugin = std::make_unique<PathPlugin>(std::move(get), std::move(set),
                                             TweenPath(std::move(waypoints), type, resolution, closed));
  // Without a look-ahead no rotation setter is installed, and the path leaves the transform's
  // rotation alone.
  if (lookAhead > 0.0f) {
    if (local) {
      plugin->SetLookAhead(lookAhead, [transform](const Quaternion& q) { transform->setLocalRotation(q); });
    } else {
      plugin->SetLookAhead(lookAhead, [transform](const Quaternion& q) { transform->setRotation(q); });
    }
  }
  return Targeted(MakeRef<Tweener>(std::move(plugin), duration), transform);
}

}  // namespace

// Passes a getter, not the present position, so the move begins from wherever the transform is
// when the tween starts, for example after a delay or earlier steps of a sequence.
Ref<Tweener> TransformTweens::Move(Transform* transform, const Vector3& end, float duration) {
  if (transform == nullptr) return nullptr;
  return Targeted(Tweens::To([transform] { return transform->position(); },
                             [transform](const Vector3& v) { transform->setPosition(v); }, end, duration),
                  transform);
}

Ref<Tweener> TransformTweens::LocalMove(Transform* transform, const Vector3& end, float duration) {
  if (transform == nullptr) return nullptr;
  return Targeted(Tweens::To([transform] { return transform->localPosition(); },
                             [transform](const Vector3& v) { transform->setLocalPosition(v); }, end, duration),
                  transform);
}

// The angles become one quaternion here, so only the final orientation counts: an end of 360
// degrees about an axis is the same as 0 and adds no full turn.
Ref<Tweener> TransformTweens::Rotate(Transform* transform, const Vector3& endEuler, float duration) {
  if (transform == nullptr) return nullptr;
  return Targeted(Tweens::To([transform] { return transform->rotation(); },
                             [transform](const Quaternion& q) { transform->setRotation(q); },
                             Quaternion::Euler(endEuler), duration),
                  transform);
}

Ref<Tweener> TransformTweens::LocalRotate(Transform* transform, const Vector3& endEuler, float duration) {
  if (transform == nullptr) return nullptr;
  return Targeted(Tweens::To([transform] { return transform->localRotation(); },
                             [transform](const Quaternion& q) { transform->setLocalRotation(q); },
                             Quaternion::Euler(endEuler), duration),
                  transform);
}

Ref<Tweener> TransformTweens::Scale(Transform* transform, const Vector3& end, float duration) {
  if (transform == nullptr) return nullptr;
  return Targeted(Tweens::To([transform] { return transform->localScale(); },
                             [transform](const Vector3& v) { transform->setLocalScale(v); }, end, duration),
                  transform);
}

// Uniform scale: 2 becomes (2, 2, 2). A null transform is handled by the overload it calls.
Ref<Tweener> TransformTweens::Scale(Transform* transform, float end, float duration) {
  return Scale(transform, Vector3(end, end, end), duration);
}

Ref<Tweener> TransformTweens::Path(Transform* transform, std::vector<Vector3> waypoints, float duration,
                                   PathType type, int resolution, bool closed, float lookAhead) {
  return MakePath(transform, std::move(waypoints), duration, type, resolution, closed, lookAhead, false);
}

Ref<Tweener> TransformTweens::LocalPath(Transform* transform, std::vector<Vector3> waypoints, float duration,
                                        PathType type, int resolution, bool closed, float lookAhead) {
  return MakePath(transform, std::move(waypoints), duration, type, resolution, closed, lookAhead, true);
}

}  // namespace engine
