#pragma once

#include <cstdint>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Ref.h"

namespace engine {

class GameObject;

// Playback position in one clip, and the firing of its events as time passes.
//
// Time counts on past the clip's length (normalizedTime 2.5 is the middle of
// the third loop). An event at e fires when time moves past e + k * length
// (k = 0, 1, ... for looping clips, only k = 0 otherwise); an event at the
// length of a looping clip fires on each wrap, before the events at 0 of the
// next loop. The first advance after Start also fires events at the start
// time itself, even with a zero step. A zero-length clip fires all its events
// once, on that first advance. At most kMaxLoopsPerAdvance loops' events fire
// in one advance (a huge step on a tiny loop does not flood the receivers).
// Only forward motion fires events.
class ClipPlayback {
 public:
  static constexpr int kMaxLoopsPerAdvance = 16;
  // Float frame steps summing to an event's time should reach it.
  static constexpr double kSlack = 1e-5;

  void Start(AnimationClip* clip, double time = 0);
  void Stop();
  bool active() const noexcept { return clip_ != nullptr; }
  AnimationClip* clip() const noexcept { return clip_.get(); }
  // Swaps the clip (an override changed) keeping the position.
  void SetClip(AnimationClip* clip) { clip_ = Ref<AnimationClip>(clip); }

  // Replaces the clip's own looping (the legacy player's wrap mode); cleared by Start.
  void OverrideLooping(bool looping) noexcept { loopOverride_ = looping ? 1 : 0; }
  bool looping() const noexcept;

  double time() const noexcept { return time_; }
  void setTime(double time) noexcept;
  double normalizedTime() const noexcept;

  // Advances by `delta` seconds and fires the events passed on `receiver`.
  // Firing stops early when `*generation` no longer equals `expected` (a
  // handler restarted or stopped the playback) or the receiver died.
  void Advance(double delta, GameObject* receiver, const std::uint64_t* generation = nullptr,
               std::uint64_t expected = 0);

 private:
  void FireBetween(double low, bool includeLow, double high, GameObject* receiver, const std::uint64_t* generation,
                   std::uint64_t expected);

  Ref<AnimationClip> clip_;
  double time_ = 0;
  bool fresh_ = false;
  std::int8_t loopOverride_ = -1;
};

}  // namespace engine
