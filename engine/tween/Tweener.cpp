/*
 * Runs one plugin-driven tween: startup captures the start value, then each state change hands the
 * plugin an eased fraction and a loop increment.
 */
#include "engine/tween/Tweener.h"

#include <utility>

namespace engine {

Tweener::Tweener(std::unique_ptr<TweenPlugin> plugin, float duration) : plugin_(std::move(plugin)) {
  // Negative and NaN durations both fail the comparison and become 0.
  duration_ = duration > 0.0f ? duration : 0.0f;
}

bool Tweener::Startup() {
  if (plugin_ == nullptr) return false;
  plugin_->Capture();
  if (isSpeedBased() && !IsNested()) {
    // duration_ held the speed until now.
    const float speed = duration_;
    // Length measures from the captured start, so Capture must come first; 10 units at speed 5
    // give 2 seconds.
    duration_ = speed > 0.0f ? plugin_->Length() / speed : 0.0f;
  }
  return true;
}

void Tweener::ApplyState(int, double, int loop, double position, bool) {
  plugin_->Apply(EasedFraction(loop, position), Increments(loop));
}

}  // namespace engine
