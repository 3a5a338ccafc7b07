#pragma once

#include <cassert>

#include "engine/math/Vector4.h"

namespace engine {

// An RGBA colour with float channels, nominally 0..1 (not clamped: HDR and
// intermediate values are allowed).
struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  // All zero (transparent black); the channel constructor defaults alpha to 1.
  constexpr Color() = default;
  constexpr Color(float r, float g, float b, float a = 1.0f) : r(r), g(g), b(b), a(a) {}
  constexpr explicit Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
  constexpr explicit operator Vector4() const { return {r, g, b, a}; }

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 1, 0, 1}; }
  static constexpr Color cyan() { return {0, 1, 1, 1}; }
  static constexpr Color magenta() { return {1, 0, 1, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
  static constexpr Color grey() { return gray(); }
  static constexpr Color clear() { return {0, 0, 0, 0}; }

  // 0 r, 1 g, 2 b, 3 a; other indices are asserted.
  constexpr float& operator[](int i) {
    assert(i >= 0 && i < 4);
    return i == 0 ? r : i == 1 ? g : i == 2 ? b : a;
  }
  constexpr float operator[](int i) const {
    assert(i >= 0 && i < 4);
    return i == 0 ? r : i == 1 ? g : i == 2 ? b : a;
  }

  // Perceived brightness (Rec. 601 luma weights).
  constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  // Largest of r, g, b (alpha not included).
  constexpr float maxColorComponent() const { return r > g ? (r > b ? r : b) : (g > b ? g : b); }
  // Channels through the sRGB curve; alpha unchanged.
  Color linear() const;
  Color gamma() const;

  constexpr Color& operator+=(const Color& o) { r += o.r, g += o.g, b += o.b, a += o.a; return *this; }
  constexpr Color& operator-=(const Color& o) { r -= o.r, g -= o.g, b -= o.b, a -= o.a; return *this; }
  constexpr Color& operator*=(float s) { r *= s, g *= s, b *= s, a *= s; return *this; }

  // t is clamped to 0..1.
  static Color Lerp(const Color& from, const Color& to, float t);
  static constexpr Color LerpUnclamped(const Color& from, const Color& to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
  }
  // Hue, saturation and value in 0..1 (hue wraps). hdr keeps a value above
  // 1 as a brighter-than-white colour; otherwise channels are clamped to 0..1.
  static Color HSVToRGB(float h, float s, float v, bool hdr = true);
  static void RGBToHSV(const Color& rgb, float& h, float& s, float& v);
};

constexpr Color operator+(const Color& x, const Color& y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
constexpr Color operator-(const Color& x, const Color& y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
// Channel by channel.
constexpr Color operator*(const Color& x, const Color& y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
constexpr Color operator*(const Color& c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
constexpr Color operator*(float s, const Color& c) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
constexpr Color operator/(const Color& c, float s) { return {c.r / s, c.g / s, c.b / s, c.a / s}; }

// Approximate: the 4-channel difference is shorter than 0.00001.
constexpr bool operator==(const Color& x, const Color& y) {
  const float dr = x.r - y.r, dg = x.g - y.g, db = x.b - y.b, da = x.a - y.a;
  return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}
constexpr bool operator!=(const Color& x, const Color& y) { return !(x == y); }

}  // namespace engine
