/*
 * Builds tweens by wrapping a getter, a setter and a goal in a plugin and handing that plugin to a
 * new Tweener. The To overloads differ only in value type and share one template, while Path gives
 * a PathPlugin a TweenPath instead of an end value. Making a value tween calls neither function:
 * the getter waits for Capture in Tweener::Startup, and the setter for each Apply.
 */
#include "engine/tween/Tweens.h"

#include <memory>
#include <utility>

#include "engine/tween/PathPlugin.h"
#include "engine/tween/ValuePlugin.h"

namespace engine {
namespace {

template <class T>
Ref<Tweener> Make(std::function<T()> getter, std::function<void(const T&)> setter, const T& end, float duration) {
  // ValuePlugin sets its start to the end value until Capture reads the getter, so an empty getter
  // gives a tween that stays at the end value throughout.
  return MakeRef<Tweener>(std::make_unique<ValuePlugin<T>>(std::move(getter), std::move(setter), end), duration);
}

}  // namespace

Ref<Tweener> Tweens::To(std::function<float()> getter, std::function<void(const float&)> setter, float end,
                        float duration) {
  return Make<float>(std::move(getter), std::move(setter), end, duration);
}

Ref<Tweener> Tweens::To(std::function<Vector2()> getter, std::function<void(const Vector2&)> setter,
                        const Vector2& end, float duration) {
  return Make<Vector2>(std::move(getter), std::move(setter), end, duration);
}

Ref<Tweener> Tweens::To(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter,
                        const Vector3& end, float duration) {
  return Make<Vector3>(std::move(getter), std::move(setter), end, duration);
}

Ref<Tweener> Tweens::To(std::function<Vector4()> getter, std::function<void(const Vector4&)> setter,
                        const Vector4& end, float duration) {
  return Make<Vector4>(std::move(getter), std::move(setter), end, duration);
}

Ref<Tweener> Tweens::To(std::function<Color()> getter, std::function<void(const Color&)> setter, const Color& end,
                        float duration) {
  return Make<Color>(std::move(getter), std::move(setter), end, duration);
}

Ref<Tweener> Tweens::To(std::function<Quaternion()> getter, std::function<void(const Quaternion&)> setter,
                        const Quaternion& end, float duration) {
  return Make<Quaternion>(std::move(getter), std::move(setter), end, duration);
}

Ref<Tweener> Tweens::Path(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter,
                          std::vector<Vector3> waypoints, float duration, PathType type, int resolution,
                          bool closed) {
  // The type, resolution and closed flag go to the TweenPath alone. The duration bypasses the
  // plugin, so it follows the same Tweener rules as in To, including its use as a speed.
  auto plugin = std::make_unique<PathPlugin>(std::move(getter), std::move(setter),
                                             TweenPath(std::move(waypoints), type, resolution, closed));
  return MakeRef<Tweener>(std::move(plugin), duration);
}

Ref<Sequence> Tweens::NewSequence() { return MakeRef<Sequence>(); }

}  // namespace engine
