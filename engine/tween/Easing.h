#pragma once

#include "engine/tween/Ease.h"

namespace engine {

// The easing equations. t is the fraction of time (0..1); the answer is the
// fraction of the way, 0 at t = 0 and 1 at t = 1 (Back and Elastic overshoot
// in between).
class Easing {
 public:
  // Back's overshoot: about 10% past the end.
  static constexpr float kBackOvershoot = 1.70158f;

  // `overshootOrAmplitude` is Back's overshoot or Elastic's amplitude
  // (amplitudes below 1 act as 1); `period` is Elastic's period, 0 for the
  // usual 0.3 (0.45 for InOutElastic). Other curves ignore both.
  static float Evaluate(Ease ease, float t, float overshootOrAmplitude, float period = 0.0f);
  // Evaluate with the curve's default parameters.
  static float Evaluate(Ease ease, float t) { return Evaluate(ease, t, DefaultParameter(ease)); }
  // kBackOvershoot for the Back curves, 1 (Elastic's amplitude) for the others.
  static float DefaultParameter(Ease ease);

 private:
  static float OutBounce(float t);
  static float Elastic(Ease ease, float t, float amplitude, float period);
  static float Back(Ease ease, float t, float overshoot);
};

}  // namespace engine
