#pragma once

#include <cmath>
#include <functional>
#include <utility>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/tween/TweenPlugin.h"

namespace engine {

// Interpolation and distance of each value type a tween can animate.
template <class T>
struct TweenValueTraits {
  // start + (end - start) * f, unclamped so overshooting curves overshoot.
  static T At(const T& start, const T& end, float f) { return start + (end - start) * f; }
  static float Distance(const T& a, const T& b) { return (b - a).magnitude(); }
};

template <>
struct TweenValueTraits<float> {
  static float At(float start, float end, float f) { return start + (end - start) * f; }
  static float Distance(float a, float b) { return std::fabs(b - a); }
};

template <>
struct TweenValueTraits<Color> {
  static Color At(const Color& start, const Color& end, float f) { return start + (end - start) * f; }
  static float Distance(const Color& a, const Color& b) {
    return Vector4(b.r - a.r, b.g - a.g, b.b - a.b, b.a - a.a).magnitude();
  }
};

// Rotations turn along the shorter arc; past f = 1 they keep turning the same
// way, which is what incremental loops need. Distance is in degrees.
template <>
struct TweenValueTraits<Quaternion> {
  static Quaternion At(const Quaternion& start, const Quaternion& end, float f) {
    return Quaternion::SlerpUnclamped(start, end, f);
  }
  static float Distance(const Quaternion& a, const Quaternion& b) { return Quaternion::Angle(a, b); }
};

// A value read and written through a getter and a setter.
template <class T>
class ValuePlugin final : public TweenPlugin {
 public:
  using Getter = std::function<T()>;
  using Setter = std::function<void(const T&)>;

  ValuePlugin(Getter getter, Setter setter, const T& end)
      : getter_(std::move(getter)), setter_(std::move(setter)), start_(end), end_(end) {}

  void Capture() override {
    if (getter_) start_ = getter_();
  }
  float Length() const override { return TweenValueTraits<T>::Distance(start_, end_); }
  void Apply(float eased, int increments) override {
    if (setter_) setter_(TweenValueTraits<T>::At(start_, end_, eased + static_cast<float>(increments)));
  }

  const T& startValue() const noexcept { return start_; }
  const T& endValue() const noexcept { return end_; }

 private:
  Getter getter_;
  Setter setter_;
  T start_;
  T end_;
};

}  // namespace engine
