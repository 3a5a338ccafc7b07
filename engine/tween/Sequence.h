#pragma once

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"

namespace engine {

// A tween made of tweens and callback points on one timeline. Tweens added
// to it leave the manager's direct control and are moved by the sequence;
// each starts (reads its start value) when the timeline first reaches it.
// A sequence can be built until it starts; afterwards additions are refused
// with a warning. Nested tweens cannot loop forever or be speed-based (both
// are turned off with a warning) and fire no Play or Pause events. Callback
// points fire when the timeline passes them in either direction (a yoyo
// loop fires them again on its way back), in timeline order; a point and a
// tween ending at the same position: the tween completes first. Restart and
// Incremental loops both rewind the children to replay them.
class Sequence : public Tween {
  ENGINE_OBJECT(Sequence, Tween)

 public:
  Sequence();

  // Adds `tween` at the end of the timeline.
  Sequence& Append(Tween* tween);
  // Adds `tween` at `position` seconds (the timeline grows to fit it).
  Sequence& Insert(float position, Tween* tween);
  // Adds `tween` at the position of the tween or interval added last.
  Sequence& Join(Tween* tween);
  // Adds `seconds` of nothing at the end.
  Sequence& AppendInterval(float seconds);
  // A callback point at the end of the timeline as it is now.
  Sequence& AppendCallback(TweenCallback callback);
  Sequence& InsertCallback(float position, TweenCallback callback);

  int childCount() const noexcept { return static_cast<int>(children_.size()); }
  Tween* GetChild(int index) const;
  // Where child `index` starts on the timeline.
  float childStart(int index) const;
  int callbackCount() const noexcept { return static_cast<int>(points_.size()); }

 protected:
  bool Startup() override;
  void ApplyState(int previousLoop, double previousPosition, int loop, double position, bool quiet) override;
  void OnKilled() override;
  void OnDeath() override;

 private:
  struct Child {
    Ref<Tween> tween;
    double start = 0.0;
  };
  struct Point {
    double position = 0.0;
    std::shared_ptr<const TweenCallback> callback;
  };

  bool CanChange() const;
  bool Adopt(Tween* tween, double start);
  void Grow(double end);
  // Timeline time of `position` in loop `loop` (ease and yoyo applied).
  double TimelineAt(int loop, double position) const;
  // Moves the timeline from `from` to `to`; false when a callback
  // interrupted the sequence.
  bool Scrub(double from, double to, bool quiet);
  bool MoveChildren(double to, bool forward, bool quiet);

  std::vector<Child> children_;
  std::vector<Point> points_;  // sorted by position, ties in insertion order
  double lastStart_ = 0.0;
};

}  // namespace engine
