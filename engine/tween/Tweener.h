#pragma once

#include <memory>

#include "engine/tween/Tween.h"
#include "engine/tween/TweenPlugin.h"

namespace engine {

// A tween of one value (a float, a vector, a colour, a rotation, a position
// along a path) written through its plugin. Made by Tweens and
// TransformTweens; the start value is read when the tween first runs.
class Tweener : public Tween {
  ENGINE_OBJECT(Tweener, Tween)

 public:
  Tweener(std::unique_ptr<TweenPlugin> plugin, float duration);

  TweenPlugin* plugin() const noexcept { return plugin_.get(); }

 protected:
  bool Startup() override;
  void ApplyState(int previousLoop, double previousPosition, int loop, double position, bool quiet) override;

 private:
  std::unique_ptr<TweenPlugin> plugin_;
};

}  // namespace engine
