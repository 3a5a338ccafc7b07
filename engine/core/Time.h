#pragma once

namespace engine {

// Frame clock. Runtime::Tick advances it: `time` by the scaled, capped frame
// delta, `unscaledTime` by the raw delta. Inside a fixed step, deltaTime
// answers fixedDeltaTime and time answers fixedTime.
class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float time();
  static double timeAsDouble();
  static float unscaledTime();
  static double unscaledTimeAsDouble();
  // Wall clock seconds since the process started.
  static float realtimeSinceStartup();
  static float timeSinceLevelLoad();
  static int frameCount();

  // Seconds per fixed step (default 0.02, must be > 0).
  static float fixedDeltaTime();
  static void setFixedDeltaTime(float seconds);
  static float fixedTime();
  static bool inFixedTimeStep();

  // 1 is real time, 0 pauses scaled time (and fixed steps); negative is refused.
  static float timeScale();
  static void setTimeScale(float scale);

  // Cap on one frame's scaled delta (default 1/3 s).
  static float maximumDeltaTime();
  static void setMaximumDeltaTime(float seconds);

  // Engine-internal state (see TimeState.h); not for scripts.
  struct State;
  static State& state();
};

}  // namespace engine
