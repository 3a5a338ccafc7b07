#pragma once

#include <functional>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/tween/TweenPath.h"
#include "engine/tween/TweenPlugin.h"

namespace engine {

// Moves a position along a TweenPath at constant speed. The path starts at
// the position read when the tween starts. With a look-ahead (a fraction of
// the path, > 0) it also turns the target to face the point that far ahead.
class PathPlugin final : public TweenPlugin {
 public:
  using Getter = std::function<Vector3()>;
  using Setter = std::function<void(const Vector3&)>;
  using RotationSetter = std::function<void(const Quaternion&)>;

  PathPlugin(Getter getter, Setter setter, TweenPath path);

  // Turns the target along the path; lookAhead 0 turns it off.
  void SetLookAhead(float lookAhead, RotationSetter setRotation);

  void Capture() override;
  float Length() const override { return path_.length(); }
  void Apply(float eased, int increments) override;

  const TweenPath& path() const noexcept { return path_; }

 private:
  Getter getter_;
  Setter setter_;
  RotationSetter setRotation_;
  TweenPath path_;
  float lookAhead_ = 0.0f;
};

}  // namespace engine
