#pragma once

// Internal to engine/core: the clock behind Time, advanced by Runtime.

#include "engine/core/Time.h"

namespace engine {

struct Time::State {
  // Float frame deltas summed in double drift by a few ulps; timed waits,
  // delayed calls and delayed destruction accept this much slack so one due
  // "now" does not slip to the next frame.
  static constexpr double kDueSlack = 1e-6;

  double time = 0;
  double unscaledTime = 0;
  double fixedTime = 0;
  double fixedAccumulator = 0;
  double levelLoadTime = 0;
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  float timeScale = 1.0f;
  float maximumDeltaTime = 1.0f / 3.0f;
  int frameCount = 0;
  int fixedStepCount = 0;
  bool inFixedTimeStep = false;

  void Reset() { *this = State(); }
};

}  // namespace engine
