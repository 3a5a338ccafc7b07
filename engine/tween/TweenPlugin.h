#pragma once

namespace engine {

// What a Tweener animates: reads its start value when the tween starts and
// writes the value for an eased fraction of the way.
class TweenPlugin {
 public:
  virtual ~TweenPlugin() = default;
  // Reads the start value (called once, when the tween first runs).
  virtual void Capture() = 0;
  // Distance from start to end: what a speed-based tween divides by its speed.
  virtual float Length() const = 0;
  // Writes the value at eased fraction `eased` of the way, shifted by
  // `increments` whole start-to-end distances (incremental loops).
  virtual void Apply(float eased, int increments) = 0;
};

}  // namespace engine
