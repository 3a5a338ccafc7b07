#pragma once

#include <cassert>
#include <cstdint>

#include "engine/math/Color.h"

namespace engine {

// An RGBA colour with one byte per channel (pixels, vertex colours).
struct Color32 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;

  constexpr Color32() = default;
  constexpr Color32(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) : r(r), g(g), b(b), a(a) {}
  // Each channel clamped to 0..1, times 255, rounded to nearest.
  Color32(const Color& c);
  operator Color() const;

  constexpr std::uint8_t& operator[](int i) {
    assert(i >= 0 && i < 4);
    return i == 0 ? r : i == 1 ? g : i == 2 ? b : a;
  }
  constexpr std::uint8_t operator[](int i) const {
    assert(i >= 0 && i < 4);
    return i == 0 ? r : i == 1 ? g : i == 2 ? b : a;
  }

  // Per channel, rounded to the nearest byte; t is clamped to 0..1.
  static Color32 Lerp(const Color32& from, const Color32& to, float t);
  static Color32 LerpUnclamped(const Color32& from, const Color32& to, float t);
};

constexpr bool operator==(const Color32& x, const Color32& y) {
  return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
constexpr bool operator!=(const Color32& x, const Color32& y) { return !(x == y); }

}  // namespace engine
