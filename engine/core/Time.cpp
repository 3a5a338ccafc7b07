/*
 * Holds one shared clock state and answers reads from it, while the setters reject values that
 * would break stepping. Scaled readings switch to their fixed-step counterparts during a fixed
 * step, so the same script code works in both. Totals are kept in double and narrowed to float
 * only when read.
 */
#include "engine/core/Time.h"

#include <chrono>

#include "engine/core/Debug.h"
#include "engine/core/TimeState.h"

namespace engine {
namespace {
const auto processStart = std::chrono::steady_clock::now();
}

Time::State& Time::state() {
  static State state;
  return state;
}

float Time::deltaTime() {
  const State& s = state();
  return s.inFixedTimeStep ? s.fixedDeltaTime : s.deltaTime;
}
float Time::unscaledDeltaTime() { return state().unscaledDeltaTime; }
float Time::time() {
  const State& s = state();
  return static_cast<float>(s.inFixedTimeStep ? s.fixedTime : s.time);
}
double Time::timeAsDouble() {
  const State& s = state();
  return s.inFixedTimeStep ? s.fixedTime : s.time;
}
float Time::unscaledTime() { return static_cast<float>(state().unscaledTime); }
double Time::unscaledTimeAsDouble() { return state().unscaledTime; }

float Time::realtimeSinceStartup() {
  // The steady clock ignores system clock adjustments, and this reading ignores timeScale.
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - processStart;
  return static_cast<float>(elapsed.count());
}

float Time::timeSinceLevelLoad() {
  const State& s = state();
  // Subtracting in double keeps precision: near 100000 s, neighbouring floats are already about
  // 0.008 s apart.
  return static_cast<float>(s.time - s.levelLoadTime);
}
int Time::frameCount() { return state().frameCount; }

float Time::fixedDeltaTime() { return state().fixedDeltaTime; }
void Time::setFixedDeltaTime(float seconds) {
  // The negated test also refuses NaN, which a plain `seconds <= 0` would let through. The old
  // value stays in place.
  if (!(seconds > 0.0f)) {
    Debug::LogErrorFormat("Time.fixedDeltaTime must be positive (got %g)", static_cast<double>(seconds));
    return;
  }
  state().fixedDeltaTime = seconds;
}
float Time::fixedTime() { return static_cast<float>(state().fixedTime); }
bool Time::inFixedTimeStep() { return state().inFixedTimeStep; }

float Time::timeScale() { return state().timeScale; }
void Time::setTimeScale(float scale) {
  // Zero passes here, since it means paused; negative values and NaN do not.
  if (!(scale >= 0.0f)) {
    Debug::LogErrorFormat("Time.timeScale must not be negative (got %g)", static_cast<double>(scale));
    return;
  }
  state().timeScale = scale;
}

float Time::maximumDeltaTime() { return state().maximumDeltaTime; }
void Time::setMaximumDeltaTime(float seconds) {
  if (!(seconds > 0.0f)) {
    Debug::LogErrorFormat("Time.maximumDeltaTime must be positive (got %g)", static_cast<double>(seconds));
    return;
  }
  state().maximumDeltaTime = seconds;
}

}  // namespace engine
