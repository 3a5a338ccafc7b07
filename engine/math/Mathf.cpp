/*
 * Supplies the scalar math helpers: rounding, interpolation, angles, smoothing, powers of two,
 * colour curves and noise. The functions keep no state between calls apart from a noise table
 * built once; SmoothDamp's velocity is held by the caller. Angles are in degrees for the angle
 * helpers and in radians for the trigonometric functions.
 */
#include "engine/math/Mathf.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace engine {
namespace {

// Float to int without undefined behaviour: saturates, NaN becomes 0.
int SaturatingInt(float v) {
  // Tested first because NaN fails both range comparisons and would reach the cast, which is
  // undefined for it.
  if (std::isnan(v)) return 0;
  // The limit is 2^31, which a float holds exactly, while INT_MAX itself has no exact float value.
  if (v >= 2147483648.0f) return INT_MAX;
  if (v <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

float Mathf::Abs(float v) { return std::fabs(v); }
// Saturates: the magnitude of INT_MIN does not fit.
int Mathf::Abs(int v) { return v == INT_MIN ? INT_MAX : v < 0 ? -v : v; }

// An empty list gives 0, as min_element would return end(), which must not be dereferenced. The
// other list overloads do the same.
float Mathf::Min(std::initializer_list<float> values) {
  return values.size() == 0 ? 0.0f : *std::min_element(values.begin(), values.end());
}
int Mathf::Min(std::initializer_list<int> values) {
  return values.size() == 0 ? 0 : *std::min_element(values.begin(), values.end());
}
float Mathf::Max(std::initializer_list<float> values) {
  return values.size() == 0 ? 0.0f : *std::max_element(values.begin(), values.end());
}
int Mathf::Max(std::initializer_list<int> values) {
  return values.size() == 0 ? 0 : *std::max_element(values.begin(), values.end());
}

float Mathf::Sqrt(float v) { return std::sqrt(v); }
float Mathf::Pow(float v, float power) { return std::pow(v, power); }
float Mathf::Exp(float power) { return std::exp(power); }
float Mathf::Log(float v) { return std::log(v); }
float Mathf::Log(float v, float base) { return std::log(v) / std::log(base); }
float Mathf::Log10(float v) { return std::log10(v); }
float Mathf::Sin(float radians) { return std::sin(radians); }
float Mathf::Cos(float radians) { return std::cos(radians); }
float Mathf::Tan(float radians) { return std::tan(radians); }
float Mathf::Asin(float v) { return std::asin(v); }
float Mathf::Acos(float v) { return std::acos(v); }
float Mathf::Atan(float v) { return std::atan(v); }
float Mathf::Atan2(float y, float x) { return std::atan2(y, x); }

float Mathf::Floor(float v) { return std::floor(v); }
float Mathf::Ceil(float v) { return std::ceil(v); }

float Mathf::Round(float v) {
  // An explicit rule rather than the FP environment's rounding mode.
  const float below = std::floor(v);
  const float fraction = v - below;
  if (fraction < 0.5f) return below;
  if (fraction > 0.5f) return below + 1.0f;
  // Exact halves go to the even neighbour: 2.5 becomes 2, 3.5 becomes 4 and -1.5 becomes -2.
  return std::fmod(below, 2.0f) == 0.0f ? below : below + 1.0f;
}

int Mathf::FloorToInt(float v) { return SaturatingInt(std::floor(v)); }
int Mathf::CeilToInt(float v) { return SaturatingInt(std::ceil(v)); }
int Mathf::RoundToInt(float v) { return SaturatingInt(Round(v)); }

// NaN fails both comparisons and is returned unchanged.
float Mathf::Clamp(float v, float min, float max) { return v < min ? min : v > max ? max : v; }
int Mathf::Clamp(int v, int min, int max) { return v < min ? min : v > max ? max : v; }
float Mathf::Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

float Mathf::Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

// Equal ends would divide by zero, so they give 0. Descending ranges work too: from 20 to 10, the
// value 15 gives 0.5.
float Mathf::InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }

// Takes the shorter way round and does not wrap the result: halfway from 350 to 10 is 360.
float Mathf::LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float Mathf::MoveTowards(float current, float target, float maxDelta) {
  // Returning the target once it is within reach prevents overshooting and swinging around it.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
  const float delta = DeltaAngle(current, target);
  // Within reach, the target is returned as given; otherwise the result may leave 0..360, as 350
  // moved towards 10 by 15 gives 365.
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

// The result lies above -180 and up to 180: from 350 to 10 it is 20, from 10 to 350 it is -20.
float Mathf::DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

// floor makes negative input wrap upwards: -1 with length 3 gives 2. The clamp absorbs rounding
// errors, and length must not be zero.
float Mathf::Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }

// Folds a sawtooth of twice the length into a triangle wave: t = 5 with length 3 gives 3 - |5 - 3|
// = 1.
float Mathf::PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}

float Mathf::SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  // The curve is flat at both ends, so motion starts and stops gently: 0.25 becomes 0.15625.
  t = t * t * (3.0f - 2.0f * t);
  return from + (to - from) * t;
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
  // Written as a negation so that NaN is caught as well; the velocity stays as it was.
  if (!(deltaTime > 0.0f)) return current;
  // A critically damped spring, integrated with a rational approximation of
  // exp(-omega * dt) so any step size stays stable.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float k = omega * deltaTime;
  const float decay = 1.0f / (1.0f + k + 0.48f * k * k + 0.235f * k * k * k);

  const float originalTarget = target;
  // Limiting the distance the spring sees limits its speed. The working target moves closer to
  // match, and the real one is kept for the overshoot test.
  const float maxChange = maxSpeed * smoothTime;
  const float change = Clamp(current - target, -maxChange, maxChange);
  target = current - change;

  const float temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;

  // True when the output has reached or passed the real target from either side; snapping there
  // and clearing the velocity stops oscillation.
  if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
    output = originalTarget;
    currentVelocity = 0.0f;
  }
  return output;
}

// Aims at the nearest equivalent of the target angle, so the result is not wrapped to 0..360.
float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                             float maxSpeed, float deltaTime) {
  return SmoothDamp(current, current + DeltaAngle(current, target), currentVelocity, smoothTime, maxSpeed,
                    deltaTime);
}

bool Mathf::Approximately(float a, float b) {
  // The tolerance grows with the operands, about 0.001 at 1000. Near zero the Epsilon term takes
  // over; without it, 0 and 0 would fail the strict comparison.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

// v & (v - 1) clears the lowest set bit: 8 & 7 is 0, while 6 & 5 leaves 4.
bool Mathf::IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

int Mathf::NextPowerOfTwo(int v) {
  // Above 2^30 the next power would not fit in an int, so 0 is returned. An exact power returns
  // itself.
  if (v <= 0 || v > (1 << 30)) return 0;
  unsigned p = 1;
  while (p < static_cast<unsigned>(v)) p <<= 1;
  return static_cast<int>(p);
}

int Mathf::ClosestPowerOfTwo(int v) {
  if (v <= 0) return 0;
  if (v > (1 << 30)) return 1 << 30;
  const int upper = NextPowerOfTwo(v);
  const int lower = upper == v ? v : upper >> 1;
  // Ties go up: 6 lies 2 away from both 4 and 8 and gives 8, while 5 gives 4.
  return v - lower < upper - v ? lower : upper;
}

float Mathf::GammaToLinearSpace(float v) {
  // The sRGB curve is linear near black. Negative input takes this branch too, so pow is not given
  // a negative base.
  if (v <= 0.04045f) return v / 12.92f;
  return std::pow((v + 0.055f) / 1.055f, 2.4f);
}

float Mathf::LinearToGammaSpace(float v) {
  if (v <= 0.0031308f) return v * 12.92f;
  return 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

namespace {

// A fixed permutation of 0..255 (made once with a small LCG so the noise is
// the same on every platform and run).
struct NoisePermutation {
  // The 256 values are stored twice so that lookups need no wrapping: the largest index used is
  // 255 + 255 + 1 = 511.
  std::uint8_t p[512];
  NoisePermutation() {
    std::uint8_t base[256];
    for (int i = 0; i < 256; ++i) base[i] = static_cast<std::uint8_t>(i);
    std::uint32_t state = 0x2545F491u;
    // A Fisher-Yates shuffle from the end, so each value still occurs exactly once. Changing the
    // seed or constants changes the noise everywhere.
    for (int i = 255; i > 0; --i) {
      state = state * 1664525u + 1013904223u;
      // Skips the low bits, which have short periods in a generator modulo 2^32.
      const int j = static_cast<int>((state >> 8) % static_cast<std::uint32_t>(i + 1));
      std::swap(base[i], base[j]);
    }
    for (int i = 0; i < 512; ++i) p[i] = base[i & 255];
  }
};

const NoisePermutation& Permutation() {
  // Built on the first call; C++ guarantees a single initialisation even when threads race to it.
  static const NoisePermutation table;
  return table;
}

// Runs from 0 to 1 with zero first and second derivatives at both ends, so neighbouring cells join
// without visible creases.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// Dot product of the offset with one of eight unit-ish gradient directions.
float Gradient(int hash, float x, float y) {
  switch (hash & 7) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x;
    case 5: return -x;
    case 6: return y;
    default: return -y;
  }
}

}  // namespace

// Blends the gradients of the four surrounding lattice corners. At whole coordinates the offset is
// zero, so the result is exactly 0.5, and the pattern repeats every 256 units on each axis.
float Mathf::PerlinNoise(float x, float y) {
  // Infinity and NaN have no lattice cell and could not be cast to int, so they get the middle
  // value.
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
  const std::uint8_t* p = Permutation().p;
  const float fx = std::floor(x), fy = std::floor(y);
  // Wrap the lattice cell into 0..255 (also for negative coordinates).
  const int xi = static_cast<int>(std::fmod(fx, 256.0f) + 256.0f) & 255;
  const int yi = static_cast<int>(std::fmod(fy, 256.0f) + 256.0f) & 255;
  const float dx = x - fx, dy = y - fy;
  const float u = Fade(dx), v = Fade(dy);
  // Hashes the four corners: aa and ab lie at xi, ba and bb at xi + 1, and the second letter
  // selects yi or yi + 1.
  const int aa = p[p[xi] + yi], ab = p[p[xi] + yi + 1];
  const int ba = p[p[xi + 1] + yi], bb = p[p[xi + 1] + yi + 1];
  // Each gradient needs the offset from its own corner, hence the - 1 for the far ones. The blend
  // goes along x first, then along y.
  const float bottom = LerpUnclamped(Gradient(aa, dx, dy), Gradient(ba, dx - 1.0f, dy), u);
  const float top = LerpUnclamped(Gradient(ab, dx, dy - 1.0f), Gradient(bb, dx - 1.0f, dy - 1.0f), u);
  // Raw values lie in -1..1 for these gradients; map to 0..1.
  return Clamp01(0.5f + 0.5f * LerpUnclamped(bottom, top, v));
}

}  // namespace engine
