#pragma once

#include <string>
#include <vector>

#include "engine/animation/AnimationEvent.h"
#include "engine/animation/WrapMode.h"
#include "engine/core/Ref.h"
#include "engine/reflect/DataAsset.h"

namespace engine {

// A clip: a length in seconds, a frame rate, a wrap mode and timed events.
// Loop and PingPong clips repeat; the others play once and then hold (their
// playback time keeps counting, events do not repeat). Loads from a data
// asset document (docs/formats.md, "Animation clips and controllers").
class AnimationClip : public DataAsset {
  ENGINE_OBJECT(AnimationClip, DataAsset)

 public:
  AnimationClip() = default;

  float length() const noexcept { return length_; }
  // Negative lengths are read as 0.
  void setLength(float seconds) noexcept { length_ = seconds > 0 ? seconds : 0.0f; }
  float frameRate() const noexcept { return frameRate_; }
  void setFrameRate(float fps) noexcept { frameRate_ = fps; }
  WrapMode wrapMode() const noexcept { return wrapMode_; }
  void setWrapMode(WrapMode mode) noexcept { wrapMode_ = mode; }
  bool isLooping() const noexcept { return wrapMode_ == WrapMode::Loop || wrapMode_ == WrapMode::PingPong; }
  // Marks a clip made for the legacy Animation component (informative).
  bool legacy() const noexcept { return legacy_; }
  void setLegacy(bool legacy) noexcept { legacy_ = legacy; }

  // Events sorted by time (stable: equal times keep their order).
  const std::vector<Ref<AnimationEvent>>& events() const noexcept { return events_; }
  void setEvents(std::vector<Ref<AnimationEvent>> events);
  // Adds a copy-free reference to `event`; takes effect from the next advance.
  void AddEvent(AnimationEvent* event);
  void RemoveEvent(AnimationEvent* event);
  void ClearEvents() { events_.clear(); }

  void OnAfterLoad() override;

 private:
  void SortEvents();
  std::vector<Ref<AnimationEvent>> events_;
  float length_ = 1.0f;
  float frameRate_ = 60.0f;
  WrapMode wrapMode_ = WrapMode::Once;
  bool legacy_ = false;
};

}  // namespace engine
