#pragma once

namespace engine {

// Events a callback can be attached to (Tween::On). The numbers are stable:
// script bridges pass them as plain integers.
enum class TweenEvent : int {
  Complete = 1,      // the last loop ended
  Kill = 2,          // the tween was killed (it is dead afterwards)
  Play = 3,          // it started playing, or resumed after a pause
  Pause = 4,
  Rewind = 5,        // Rewind() moved it back to its start
  Start = 6,         // the first time it runs after its delay
  StepComplete = 7,  // each loop ended (also the last)
  Update = 8,        // every time its value was applied
};

inline constexpr int kTweenEventCount = 8;

}  // namespace engine
