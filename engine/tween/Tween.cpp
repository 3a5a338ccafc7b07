/*
 * Keeps a tween's clock and turns it into loops, positions and events. Advance, Goto, Complete and
 * the rewinding calls all set a time through MoveTo, which starts the tween on first need, works
 * out the loop and position, has the subclass show them through ApplyState, and then fires events.
 * A callback may call back into the same tween, so control calls step version_ up, and code that
 * fires events compares it afterwards and stops if it has changed. A nested tween refuses outside
 * control; its sequence uses MoveTo and KillNow directly.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "engine/core/Debug.h"
#include "engine/tween/Easing.h"
#include "engine/tween/TweenManager.h"

namespace engine {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

void WarnNested() { Debug::LogWarning("Tween: a tween inside a sequence is controlled by its sequence"); }

}  // namespace

// Registers while the object is still being built: virtual calls made from Add would not reach
// Tweener or Sequence yet.
Tween::Tween() { TweenManager::instance().Add(this); }

Tween::~Tween() = default;

Tween& Tween::SetDelay(float seconds) {
  delay_ = std::max(0.0f, seconds);
  return *this;
}

// Any negative count becomes -1, endless; 0 becomes 1, since a tween plays at least once.
Tween& Tween::SetLoops(int loops, LoopType type) {
  loops_ = loops < 0 ? -1 : std::max(1, loops);
  loopType_ = type;
  return *this;
}

Tween& Tween::SetEase(Ease ease) { return SetEase(ease, Easing::DefaultParameter(ease), 0.0f); }

Tween& Tween::SetEase(Ease ease, float overshootOrAmplitude, float period) {
  ease_ = ease;
  easeParameter_ = overshootOrAmplitude;
  easePeriod_ = period;
  return *this;
}

Tween& Tween::SetSpeedBased(bool speedBased) {
  speedBased_ = speedBased;
  return *this;
}

Tween& Tween::SetUpdate(bool unscaledTime) {
  unscaled_ = unscaledTime;
  return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
  autoKill_ = autoKill;
  return *this;
}

Tween& Tween::SetTimeScale(float scale) {
  timeScale_ = std::max(0.0f, scale);
  return *this;
}

Tween& Tween::SetTarget(Object* target) {
  target_ = Ref<Object>(target);
  return *this;
}

// Event values count from 1 and slots from 0. Set does no range check of its own, so outside
// values are turned away here.
bool Tween::On(TweenEvent event, TweenCallback callback) {
  const int index = static_cast<int>(event) - 1;
  if (index < 0 || index >= kTweenEventCount) return false;
  Set(event, std::move(callback));
  return true;
}

Tween& Tween::Set(TweenEvent event, TweenCallback callback) {
  // Shared so that a callback replaced while it runs lives until it returns.
  auto& slot = callbacks_[static_cast<std::size_t>(static_cast<int>(event) - 1)];
  if (callback) {
    slot = std::make_shared<const TweenCallback>(std::move(callback));
  } else {
    slot.reset();
  }
  return *this;
}

void Tween::Fire(TweenEvent event) {
  // A copy: the callback may replace or clear its own slot.
  const std::shared_ptr<const TweenCallback> keep = callbacks_[static_cast<std::size_t>(static_cast<int>(event) - 1)];
  Run(keep);
}

void Tween::Run(const std::shared_ptr<const TweenCallback>& keep) {
  if (!keep) return;
  try {
    (*keep)();
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Tween: callback failed: ") + e.what());
  } catch (...) {
    Debug::LogError("Tween: callback failed");
  }
}

void Tween::Play() {
  if (!active_) return;
  if (parent_ != nullptr) return WarnNested();
  if (playing_ || complete_) return;
  playing_ = true;
  // Before the start no event fires here; StartUp fires Play itself, after Start.
  if (started_) Fire(TweenEvent::Play);
}

void Tween::Pause() {
  if (!active_) return;
  if (parent_ != nullptr) return WarnNested();
  if (!playing_) return;
  playing_ = false;
  Fire(TweenEvent::Pause);
}

// The quiet move shows the start without events. Stepping version_ up makes any MoveTo that is
// still firing callbacks give up, so it cannot overwrite the fields reset below.
void Tween::Rewind(bool includeDelay) {
  if (!active_) return;
  if (parent_ != nullptr) return WarnNested();
  const double to = includeDelay ? 0.0 : delay_;
  const bool alreadyThere = time_ <= to && !complete_;
  ++version_;
  playing_ = false;
  MoveTo(to, true);
  if (!active_) return;
  complete_ = false;
  completedLoops_ = 0;
  lastLoop_ = 0;
  // MoveTo left the position at 0; this marks the start as not yet played, so the next move counts
  // as coming from before it.
  lastPosition_ = kBeforeStart;
  if (!alreadyThere) Fire(TweenEvent::Rewind);
}

void Tween::Restart(bool includeDelay) {
  if (!active_) return;
  if (parent_ != nullptr) return WarnNested();
  ++version_;
  playing_ = false;
  MoveTo(includeDelay ? 0.0 : delay_, true);
  if (!active_) return;
  complete_ = false;
  completedLoops_ = 0;
  lastLoop_ = 0;
  lastPosition_ = kBeforeStart;
  playing_ = true;
  if (started_) Fire(TweenEvent::Play);
}

// `seconds` does not include the delay: with a delay of 1, Goto(2) moves to time 3. Play fires
// before the move, and its callback may cancel it.
void Tween::Goto(float seconds, bool andPlay) {
  if (!active_) return;
  if (parent_ != nullptr) return WarnNested();
  ++version_;
  const std::uint32_t version = version_;
  const bool resumes = andPlay && !playing_ && started_;
  playing_ = andPlay;
  if (resumes) {
    Fire(TweenEvent::Play);
    if (Interrupted(version)) return;
  }
  MoveTo(delay_ + std::max(0.0, static_cast<double>(seconds)), false);
}

void Tween::Complete() {
  if (!active_) return;
  if (parent_ != nullptr) return WarnNested();
  if (complete_) return;
  ++version_;
  if (loops_ < 0) return CompleteEndless();
  // MoveTo cuts infinity down to FullDuration, which is finite here.
  MoveTo(kInfinity, false);
}

// An endless tween has no last moment to move to, so it finishes the loop it is in. With two loops
// done, a duration of 1 and a delay of 0.5, it ends with three done at time 3.5.
void Tween::CompleteEndless() {
  const std::uint32_t version = version_;
  if (!started_) {
    StartUp();
    if (Interrupted(version)) return;
  }
  const int loop = std::max(0, completedLoops_);
  ApplyState(lastLoop_, lastPosition_, loop, duration_, false);
  if (Interrupted(version)) return;
  time_ = delay_ + static_cast<double>(duration_) * (loop + 1);
  lastLoop_ = loop;
  lastPosition_ = duration_;
  completedLoops_ = loop + 1;
  complete_ = true;
  playing_ = false;
  for (TweenEvent event : {TweenEvent::Update, TweenEvent::StepComplete, TweenEvent::Complete}) {
    Fire(event);
    if (Interrupted(version)) return;
  }
  if (autoKill_) KillNow();
}

void Tween::Kill(bool complete) {
  if (!active_) return;
  if (parent_ != nullptr) return WarnNested();
  if (complete) {
    Complete();
    // Completing may already have killed it through auto-kill or a callback.
    if (!active_) return;
  }
  KillNow();
}

// active_ is cleared first, so a callback that kills again returns at once. Children of a sequence
// die in OnKilled, before the sequence's own Kill event, and that event must fire before MarkDead
// because OnDeath clears the callbacks.
void Tween::KillNow() {
  if (!active_) return;
  active_ = false;
  playing_ = false;
  ++version_;
  OnKilled();
  Fire(TweenEvent::Kill);
  MarkDead();
}

void Tween::DestroySelf() {
  if (parent_ != nullptr && active_) return WarnNested();
  if (active_) {
    KillNow();
  } else {
    MarkDead();
  }
}

void Tween::OnDeath() {
  // Callbacks may hold script functions; they go with the tween. A callback
  // running right now is kept alive by Fire.
  for (auto& callback : callbacks_) callback.reset();
  target_ = nullptr;
}

float Tween::Duration(bool includeLoops) const {
  if (!includeLoops) return duration_;
  if (loops_ < 0) return std::numeric_limits<float>::infinity();
  return duration_ * static_cast<float>(loops_);
}

float Tween::Elapsed(bool includeLoops) const {
  if (includeLoops) return static_cast<float>(std::max(0.0, time_ - delay_));
  return static_cast<float>(std::max(0.0, lastPosition_));
}

double Tween::FullDuration() const {
  if (loops_ < 0) return kInfinity;
  return delay_ + static_cast<double>(duration_) * loops_;
}

// A zero duration counts as finished. Yoyo flips the fraction before easing, so the way back
// retraces the same curve: a quarter into loop 1 gives 0.75, which InQuad turns into 0.5625.
float Tween::EasedFraction(int loop, double position) const {
  double f = duration_ > 0.0f ? position / duration_ : 1.0;
  f = std::clamp(f, 0.0, 1.0);
  if (loopType_ == LoopType::Yoyo && (loop & 1) != 0) f = 1.0 - f;
  return Easing::Evaluate(ease_, static_cast<float>(f), easeParameter_, easePeriod_);
}

int Tween::Increments(int loop) const { return loopType_ == LoopType::Incremental ? loop : 0; }

void Tween::Advance(float seconds) {
  if (!active_ || !playing_ || parent_ != nullptr) return;
  if (!TargetAlive()) return KillNow();
  // A tween that has not started goes on even with 0 seconds, so it can start in a frame where no
  // time passes.
  if (started_ && seconds <= 0.0f) return;
  MoveTo(time_ + std::max(0.0f, seconds), false);
}

// started_ is set before Startup runs, so calls made from there or from the Start event do not
// start it twice.
void Tween::StartUp() {
  const std::uint32_t version = version_;
  started_ = true;
  if (!Startup()) return KillNow();
  // An endless loop of nothing would never end a frame.
  if (duration_ <= 0.0f && loops_ < 0) loops_ = 1;
  Fire(TweenEvent::Start);
  if (Interrupted(version)) return;
  if (playing_ && parent_ == nullptr) Fire(TweenEvent::Play);
}

// `time` includes the delay and all loops. With `quiet` the state is shown but no events fire, and
// a tween that has not started stays unstarted.
void Tween::MoveTo(double time, bool quiet) {
  if (!active_) return;
  if (!TargetAlive()) {
    // Nothing is written to a destroyed target; a nested tween just stays
    // still while its sequence goes on.
    if (parent_ == nullptr) KillNow();
    return;
  }
  const std::uint32_t version = version_;
  time = std::max(0.0, time);
  if (time < delay_) {
    const double before = time_;
    time_ = time;
    // Nothing has been shown yet, or the start already is, so only the clock changes.
    if (!started_ || before < delay_) return;
    // Back into the delay: show the start.
    ApplyState(lastLoop_, lastPosition_, 0, 0.0, quiet);
    if (Interrupted(version)) return;
    lastLoop_ = 0;
    lastPosition_ = kBeforeStart;
    completedLoops_ = 0;
    complete_ = false;
    if (!quiet) Fire(TweenEvent::Update);
    return;
  }
  if (!started_) {
    if (quiet) {
      time_ = time;
      return;
    }
    StartUp();
    if (Interrupted(version)) return;
  }
  // Read after StartUp, because starting can change the duration, as when a sequence grows to fit
  // its children.
  time = std::min(time, FullDuration());
  time_ = time;

  const double d = duration_;
  const double t = time - delay_;
  int loop = 0;
  int completed = 0;
  double position = 0.0;
  bool done = false;
  // The end belongs to the last loop: with a duration of 2 and 3 loops, t = 6 gives loop 2 at
  // position 2, not loop 3 at 0. Testing for a zero duration here also keeps finite tweens away
  // from the division below.
  if (loops_ >= 0 && (d <= 0.0 || t >= d * loops_)) {
    done = true;
    completed = loops_;
    loop = loops_ - 1;
    position = std::max(d, 0.0);
  } else {
    // With a duration of 2, t = 5 gives two whole loops and position 1 in loop 2.
    const double whole = std::floor(t / d);
    completed = static_cast<int>(whole);
    loop = completed;
    position = std::max(0.0, t - whole * d);
  }

  // The last loop and position are stored only afterwards, as ApplyState needs the old ones to see
  // what was crossed. If a callback interrupted it, the values set by that call stand.
  ApplyState(lastLoop_, lastPosition_, loop, position, quiet);
  if (Interrupted(version)) return;
  lastLoop_ = loop;
  lastPosition_ = position;
  const int previouslyCompleted = completedLoops_;
  completedLoops_ = completed;
  const bool wasComplete = complete_;
  complete_ = done;
  if (done) playing_ = false;
  if (quiet) return;

  Fire(TweenEvent::Update);
  if (Interrupted(version)) return;
  // One event for each loop finished, even when a long frame crosses several: going from 1 to 3
  // fires twice. Moving backwards fires none.
  for (int i = previouslyCompleted; i < completed; ++i) {
    Fire(TweenEvent::StepComplete);
    if (Interrupted(version)) return;
  }
  // A tween already at its end that is moved there again does not complete twice.
  if (!done || wasComplete) return;
  Fire(TweenEvent::Complete);
  if (Interrupted(version)) return;
  // A nested tween stays alive after completing, so its sequence can rewind and replay it.
  if (autoKill_ && parent_ == nullptr) KillNow();
}

}  // namespace engine
