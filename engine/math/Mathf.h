#pragma once

#include <initializer_list>
#include <limits>

namespace engine {

// Scalar helpers in single precision. Angles are degrees unless a name says
// otherwise (Sin, Cos, Tan and their inverses work in radians).
class Mathf {
 public:
  Mathf() = delete;

  static constexpr float PI = 3.14159265358979f;
  static constexpr float Infinity = std::numeric_limits<float>::infinity();
  static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
  static constexpr float Deg2Rad = PI / 180.0f;
  static constexpr float Rad2Deg = 180.0f / PI;
  // The smallest positive normal float (about 1.18e-38): a tiny non-zero
  // value for guards and tolerances.
  static constexpr float Epsilon = std::numeric_limits<float>::min();

  static float Abs(float v);
  static int Abs(int v);
  static float Min(float a, float b) { return a < b ? a : b; }
  static int Min(int a, int b) { return a < b ? a : b; }
  static float Max(float a, float b) { return a > b ? a : b; }
  static int Max(int a, int b) { return a > b ? a : b; }
  // An empty list answers 0.
  static float Min(std::initializer_list<float> values);
  static int Min(std::initializer_list<int> values);
  static float Max(std::initializer_list<float> values);
  static int Max(std::initializer_list<int> values);

  static float Sqrt(float v);
  static float Pow(float v, float power);
  static float Exp(float power);
  static float Log(float v);
  static float Log(float v, float base);
  static float Log10(float v);
  static float Sin(float radians);
  static float Cos(float radians);
  static float Tan(float radians);
  static float Asin(float v);
  static float Acos(float v);
  static float Atan(float v);
  static float Atan2(float y, float x);

  static float Floor(float v);
  static float Ceil(float v);
  // Whole numbers, halves to the even neighbour: Round(2.5) = 2, Round(3.5) = 4.
  static float Round(float v);
  // The *ToInt forms saturate at the int range; NaN answers 0.
  static int FloorToInt(float v);
  static int CeilToInt(float v);
  static int RoundToInt(float v);
  // 1 for zero and positive values, -1 for negative ones.
  static float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

  static float Clamp(float v, float min, float max);
  static int Clamp(int v, int min, int max);
  static float Clamp01(float v);
  // t is clamped to 0..1.
  static float Lerp(float a, float b, float t);
  static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
  // Where v lies between a and b as 0..1; 0 when a == b.
  static float InverseLerp(float a, float b, float v);
  // Lerp along the shorter way round the circle (degrees).
  static float LerpAngle(float a, float b, float t);
  static float MoveTowards(float current, float target, float maxDelta);
  static float MoveTowardsAngle(float current, float target, float maxDelta);
  // Shortest difference from current to target in degrees, -180..180.
  static float DeltaAngle(float current, float target);
  // t wrapped into 0..length.
  static float Repeat(float t, float length);
  // t bouncing between 0 and length.
  static float PingPong(float t, float length);
  // Hermite ease between from and to; t clamped to 0..1.
  static float SmoothStep(float from, float to, float t);
  // Critically damped spring towards target, reaching it in about smoothTime
  // seconds; currentVelocity is read and updated. Never overshoots the
  // target. deltaTime <= 0 answers current and leaves the velocity alone.
  static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                          float maxSpeed = Infinity, float deltaTime = 1.0f / 60.0f);
  static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                               float maxSpeed = Infinity, float deltaTime = 1.0f / 60.0f);
  // |a - b| < max(1e-6 * max(|a|, |b|), Epsilon * 8).
  static bool Approximately(float a, float b);

  static bool IsPowerOfTwo(int v);
  // Smallest power of two >= v; 0 for v <= 0 and when it does not fit an int.
  static int NextPowerOfTwo(int v);
  // Nearest power of two (the larger one on a tie); 0 for v <= 0.
  static int ClosestPowerOfTwo(int v);

  // The sRGB transfer curve (IEC 61966-2-1), per channel value.
  static float GammaToLinearSpace(float v);
  static float LinearToGammaSpace(float v);

  // Smooth 2D gradient noise in 0..1, with period 256 on each axis.
  static float PerlinNoise(float x, float y);
};

}  // namespace engine
