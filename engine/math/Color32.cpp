/*
 * Converts between float and byte colours and blends byte colours, with every float result passing
 * through one rounding and clamping step.
 */
#include "engine/math/Color32.h"

#include "engine/math/Mathf.h"

namespace engine {
namespace {

// Clamps after rounding so extrapolation saturates instead of wrapping: blending 200 to 250 at t =
// 2 gives 300, stored as 255. A NaN becomes 0 in RoundToInt.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(Mathf::Clamp(Mathf::RoundToInt(v), 0, 255)); }
std::uint8_t ChannelToByte(float channel) { return ToByte(Mathf::Clamp01(channel) * 255.0f); }

std::uint8_t LerpByte(std::uint8_t from, std::uint8_t to, float t) {
  return ToByte(static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t);
}

}  // namespace

Color32::Color32(const Color& c)
    : r(ChannelToByte(c.r)), g(ChannelToByte(c.g)), b(ChannelToByte(c.b)), a(ChannelToByte(c.a)) {}

// Dividing by 255 maps byte 255 to exactly 1.
Color32::operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

Color32 Color32::Lerp(const Color32& from, const Color32& to, float t) {
  return LerpUnclamped(from, to, Mathf::Clamp01(t));
}

Color32 Color32::LerpUnclamped(const Color32& from, const Color32& to, float t) {
  return {LerpByte(from.r, to.r, t), LerpByte(from.g, to.g, t), LerpByte(from.b, to.b, t), LerpByte(from.a, to.a, t)};
}

}  // namespace engine
