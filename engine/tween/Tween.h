#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"
#include "engine/tween/LoopType.h"
#include "engine/tween/TweenEvent.h"

namespace engine {

class Sequence;
using TweenCallback = std::function<void()>;

// Base of tweens and sequences: a timeline of `delay` seconds followed by
// `loops` loops of `duration` seconds, advanced once per frame by the
// TweenManager while playing. Every tween starts playing on its own the frame
// after it is made. Killing marks it dead (IsAlive() false): it leaves the
// manager and nothing of it runs again. A tween nested in a sequence is
// driven by the sequence and cannot be controlled on its own.
//
// Events of one step fire in this order: Start, Play (first run only),
// Update, StepComplete (once per loop ended), Complete, Kill (when auto-kill
// removes it). Callbacks may control any tween, this one included.
class Tween : public Object {
  ENGINE_OBJECT(Tween, Object)

 public:
  ~Tween() override;

  // Settings. They take effect when the tween starts; change them before.
  Tween& SetDelay(float seconds);
  // loops: 1 plays once, -1 forever (0 counts as 1).
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetEase(Ease ease);
  // Back's overshoot or Elastic's amplitude, and Elastic's period (0: default).
  Tween& SetEase(Ease ease, float overshootOrAmplitude, float period = 0.0f);
  // The duration given at creation is read as a speed (units, or degrees for
  // rotations, per second); the duration is worked out when the tween starts.
  // Ignored for tweens nested in a sequence.
  Tween& SetSpeedBased(bool speedBased = true);
  // Advance with unscaled time (ignores Time.timeScale).
  Tween& SetUpdate(bool unscaledTime);
  // Kill once complete (default true); otherwise it stays, complete, until killed.
  Tween& SetAutoKill(bool autoKill);
  Tween& SetTimeScale(float scale);
  // The object the tween works on: killed with TweenManager::Kill(target) and
  // killed (not completed) as soon as the target is found destroyed.
  Tween& SetTarget(Object* target);

  // Attaches `callback` to `event`, replacing the earlier one; false (nothing
  // attached) when `event` is not one of TweenEvent's values.
  bool On(TweenEvent event, TweenCallback callback);
  Tween& OnStart(TweenCallback callback) { return Set(TweenEvent::Start, std::move(callback)); }
  Tween& OnPlay(TweenCallback callback) { return Set(TweenEvent::Play, std::move(callback)); }
  Tween& OnPause(TweenCallback callback) { return Set(TweenEvent::Pause, std::move(callback)); }
  Tween& OnRewind(TweenCallback callback) { return Set(TweenEvent::Rewind, std::move(callback)); }
  Tween& OnUpdate(TweenCallback callback) { return Set(TweenEvent::Update, std::move(callback)); }
  Tween& OnStepComplete(TweenCallback callback) { return Set(TweenEvent::StepComplete, std::move(callback)); }
  Tween& OnComplete(TweenCallback callback) { return Set(TweenEvent::Complete, std::move(callback)); }
  Tween& OnKill(TweenCallback callback) { return Set(TweenEvent::Kill, std::move(callback)); }

  // Control. Each does nothing on a killed or nested tween.
  // Resumes (Play event when it had started already); nothing once complete.
  void Play();
  void Pause();
  // Back to the start, paused; Rewind event unless it was there already.
  void Rewind(bool includeDelay = true);
  // Back to the start and playing.
  void Restart(bool includeDelay = true);
  // Jumps to `seconds` after the delay (loops included) and pauses unless
  // `andPlay`. Passing loop ends or the end fires what playing there would.
  void Goto(float seconds, bool andPlay = false);
  // Jumps to the end (an endless tween: the end of its current loop).
  void Complete();
  void Kill(bool complete = false);

  bool IsActive() const noexcept { return active_; }
  bool IsPlaying() const noexcept { return active_ && playing_; }
  bool IsComplete() const noexcept { return complete_; }
  bool IsNested() const noexcept { return parent_ != nullptr; }
  bool IsStarted() const noexcept { return started_; }
  // One loop, or all of them (infinite for endless tweens); without the delay.
  float Duration(bool includeLoops = true) const;
  // Time played after the delay: in the current loop, or all loops together.
  float Elapsed(bool includeLoops = true) const;
  int CompletedLoops() const noexcept { return completedLoops_; }
  int loops() const noexcept { return loops_; }
  LoopType loopType() const noexcept { return loopType_; }
  Ease ease() const noexcept { return ease_; }
  float delay() const noexcept { return delay_; }
  float timeScale() const noexcept { return timeScale_; }
  bool isSpeedBased() const noexcept { return speedBased_; }
  bool isUnscaled() const noexcept { return unscaled_; }
  bool autoKill() const noexcept { return autoKill_; }
  Object* target() const noexcept { return target_.get(); }
  Sequence* parent() const noexcept { return parent_; }

 protected:
  Tween();

  // First run: read start values, work out speed-based durations. False
  // when the tween cannot run (it is killed).
  virtual bool Startup() { return true; }
  // Shows the state at `position` seconds into loop `loop` (0-based); the
  // previous state is given for sequences, which walk what lies between.
  virtual void ApplyState(int previousLoop, double previousPosition, int loop, double position, bool quiet) = 0;
  // Kills what the tween owns (a sequence's children).
  virtual void OnKilled() {}
  virtual bool TargetAlive() const { return target_ == nullptr || target_->IsAlive(); }

  // Eased fraction of loop `loop` at `position`, running backwards on the
  // odd loops of a yoyo.
  float EasedFraction(int loop, double position) const;
  // Whole start-to-end distances loop `loop` is shifted by.
  int Increments(int loop) const;

  void DestroySelf() override;
  void OnDeath() override;

  // Runs a callback; a host exception is logged, not passed on.
  static void Run(const std::shared_ptr<const TweenCallback>& callback);

  float duration_ = 0.0f;
  Ease ease_ = Ease::OutQuad;

  // Position before anything ran: sequences fire callbacks at 0 from here.
  static constexpr double kBeforeStart = -1.0;

 private:
  friend class Sequence;
  friend class TweenManager;

  Tween& Set(TweenEvent event, TweenCallback callback);
  // Advances a playing top-level tween by `seconds`.
  void Advance(float seconds);
  // Moves to `time` seconds of the timeline (delay included), forwards or
  // backwards, firing what it passes unless `quiet`.
  void MoveTo(double time, bool quiet);
  void StartUp();
  void Fire(TweenEvent event);
  // True when a callback killed or jumped the tween since `version`.
  bool Interrupted(std::uint32_t version) const noexcept { return !active_ || version_ != version; }
  void KillNow();
  double FullDuration() const;
  void CompleteEndless();

  std::array<std::shared_ptr<const TweenCallback>, kTweenEventCount> callbacks_;
  Ref<Object> target_;
  Sequence* parent_ = nullptr;  // the sequence holds a reference to this
  double time_ = 0.0;
  double lastPosition_ = kBeforeStart;
  int lastLoop_ = 0;
  int completedLoops_ = 0;
  int loops_ = 1;
  LoopType loopType_ = LoopType::Restart;
  float delay_ = 0.0f;
  float easeParameter_ = 1.0f;
  float easePeriod_ = 0.0f;
  float timeScale_ = 1.0f;
  std::uint32_t version_ = 0;
  bool active_ = true;
  bool playing_ = true;
  bool started_ = false;
  bool complete_ = false;
  bool speedBased_ = false;
  bool unscaled_ = false;
  bool autoKill_ = true;
};

}  // namespace engine
