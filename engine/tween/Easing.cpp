/*
 * Maps a fraction of time to a fraction of the way for each easing curve. Evaluate is the way in:
 * it works out the simple curves in place and hands power, elastic, back and bounce curves to
 * helpers. Nothing is stored, so a result depends on the arguments alone. Out and InOut forms
 * mostly reuse their In or Out shape, flipped or squeezed into half the time.
 */
#include "engine/tween/Easing.h"

#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi / 2.0f;

float Power(float t, int n) {
  float r = 1.0f;
  for (int i = 0; i < n; ++i) r *= t;
  return r;
}

// In, Out and InOut of t^n.
float PowerIn(float t, int n) { return Power(t, n); }
float PowerOut(float t, int n) { return 1.0f - Power(1.0f - t, n); }
float PowerInOut(float t, int n) {
  if (t < 0.5f) return Power(2.0f * t, n) / 2.0f;
  return 1.0f - Power(2.0f - 2.0f * t, n) / 2.0f;
}

}  // namespace

float Easing::DefaultParameter(Ease ease) {
  switch (ease) {
    case Ease::InBack:
    case Ease::OutBack:
    case Ease::InOutBack: return kBackOvershoot;
    default: return 1.0f;
  }
}

// Four parabolas of equal steepness. k is 2.75 squared, so the first reaches 1 at t = 1/2.75. Each
// later one is centred in its stretch and lifted so that both ends touch 1: in the second, k *
// (0.5/2.75)^2 = 0.25, plus 0.75.
float Easing::OutBounce(float t) {
  constexpr float k = 7.5625f;
  if (t < 1.0f / 2.75f) return k * t * t;
  if (t < 2.0f / 2.75f) {
    t -= 1.5f / 2.75f;
    return k * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return k * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return k * t * t + 0.984375f;
}

float Easing::Elastic(Ease ease, float t, float amplitude, float period) {
  // The ends are pinned because the decaying wave has not quite died out there: OutElastic could
  // still be off by up to a/1024 at t = 1.
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  const bool inOut = ease == Ease::InOutElastic;
  const float p = period > 0.0f ? period : (inOut ? 0.45f : 0.3f);
  float a = amplitude;
  float s;
  // s shifts the wave so that a * sin(2 pi s / p) = 1, which makes the curve meet its fixed end.
  // asin needs 1/a <= 1, hence the floor of 1, where the shift is a quarter period.
  if (a < 1.0f) {
    a = 1.0f;
    s = p / 4.0f;
  } else {
    s = p / (2.0f * kPi) * std::asin(1.0f / a);
  }
  // The decaying sine of the Out half: u runs from the start of the wave.
  auto wave = [&](float u) { return a * std::exp2(-10.0f * u) * std::sin((u - s) * (2.0f * kPi) / p); };
  switch (ease) {
    case Ease::InElastic: {
      const float u = t - 1.0f;
      return -a * std::exp2(10.0f * u) * std::sin((u - s) * (2.0f * kPi) / p);
    }
    case Ease::OutElastic: return wave(t) + 1.0f;
    default: {
      const float u = 2.0f * t - 1.0f;
      if (u < 0.0f) return -0.5f * a * std::exp2(10.0f * u) * std::sin((u - s) * (2.0f * kPi) / p);
      return 0.5f * wave(u) + 1.0f;
    }
  }
}

float Easing::Back(Ease ease, float t, float overshoot) {
  const float s = overshoot;
  switch (ease) {
    case Ease::InBack: return t * t * ((s + 1.0f) * t - s);
    case Ease::OutBack: {
      const float u = t - 1.0f;
      return u * u * ((s + 1.0f) * u + s) + 1.0f;
    }
    default: {
      // Each half is scaled by 0.5, which would halve the overshoot too. The larger s2 makes up
      // for it: 1.70158 becomes about 2.595, and the dip stays near 10%.
      const float s2 = s * 1.525f;
      const float u = 2.0f * t;
      if (u < 1.0f) return 0.5f * (u * u * ((s2 + 1.0f) * u - s2));
      const float v = u - 2.0f;
      return 0.5f * (v * v * ((s2 + 1.0f) * v + s2) + 2.0f);
    }
  }
}

float Easing::Evaluate(Ease ease, float t, float overshootOrAmplitude, float period) {
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kHalfPi);
    case Ease::OutSine: return std::sin(t * kHalfPi);
    case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1.0f);
    case Ease::InQuad: return PowerIn(t, 2);
    case Ease::OutQuad: return PowerOut(t, 2);
    case Ease::InOutQuad: return PowerInOut(t, 2);
    case Ease::InCubic: return PowerIn(t, 3);
    case Ease::OutCubic: return PowerOut(t, 3);
    case Ease::InOutCubic: return PowerInOut(t, 3);
    case Ease::InQuart: return PowerIn(t, 4);
    case Ease::OutQuart: return PowerOut(t, 4);
    case Ease::InOutQuart: return PowerInOut(t, 4);
    case Ease::InQuint: return PowerIn(t, 5);
    case Ease::OutQuint: return PowerOut(t, 5);
    case Ease::InOutQuint: return PowerInOut(t, 5);
    // 2^-10 is about 0.001, not 0, so the exponential curves need their open end set by hand.
    case Ease::InExpo: return t <= 0.0f ? 0.0f : std::exp2(10.0f * (t - 1.0f));
    case Ease::OutExpo: return t >= 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t);
    case Ease::InOutExpo:
      if (t <= 0.0f) return 0.0f;
      if (t >= 1.0f) return 1.0f;
      if (t < 0.5f) return 0.5f * std::exp2(20.0f * t - 10.0f);
      return 1.0f - 0.5f * std::exp2(-20.0f * t + 10.0f);
    // fmax keeps a t slightly past 1 from giving sqrt a negative number and so a NaN.
    case Ease::InCirc: return 1.0f - std::sqrt(std::fmax(0.0f, 1.0f - t * t));
    case Ease::OutCirc: return std::sqrt(std::fmax(0.0f, 1.0f - (t - 1.0f) * (t - 1.0f)));
    case Ease::InOutCirc:
      if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(std::fmax(0.0f, 1.0f - 4.0f * t * t)));
      return 0.5f * (std::sqrt(std::fmax(0.0f, 1.0f - (2.0f * t - 2.0f) * (2.0f * t - 2.0f))) + 1.0f);
    case Ease::InElastic:
    case Ease::OutElastic:
    case Ease::InOutElastic: return Elastic(ease, t, overshootOrAmplitude, period);
    case Ease::InBack:
    case Ease::OutBack:
    case Ease::InOutBack: return Back(ease, t, overshootOrAmplitude);
    case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce:
      if (t < 0.5f) return 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t));
      return 0.5f * OutBounce(2.0f * t - 1.0f) + 0.5f;
  }
  // Reached only by a value that no case lists; it moves linearly.
  return t;
}

}  // namespace engine
