/*
 * Converts colours between gamma and linear space and between RGB and HSV, leaving the curves and
 * clamping to Mathf.
 */
#include "engine/math/Color.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

Color Color::linear() const {
  return {Mathf::GammaToLinearSpace(r), Mathf::GammaToLinearSpace(g), Mathf::GammaToLinearSpace(b), a};
}

Color Color::gamma() const {
  return {Mathf::LinearToGammaSpace(r), Mathf::LinearToGammaSpace(g), Mathf::LinearToGammaSpace(b), a};
}

Color Color::Lerp(const Color& from, const Color& to, float t) { return LerpUnclamped(from, to, Mathf::Clamp01(t)); }

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
  Color out(v, v, v, 1.0f);
  if (s != 0.0f) {
    const float sector = (h - std::floor(h)) * 6.0f;  // hue wraps around
    // For a tiny negative hue, h - floor(h) can round to 1 and give sector 6; the cap keeps it in
    // the last sector, where f = 1 yields the same red as hue 0.
    const int i = std::min(5, static_cast<int>(sector));
    const float f = sector - static_cast<float>(i);
    const float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
    // Hue 0.5 gives sector 3 and f = 0, so q equals v; with full saturation and value the result
    // is cyan (0, 1, 1).
    switch (i) {
      case 0: out = {v, t, p}; break;
      case 1: out = {q, v, p}; break;
      case 2: out = {p, v, t}; break;
      case 3: out = {p, q, v}; break;
      case 4: out = {t, p, v}; break;
      default: out = {v, p, q}; break;
    }
  }
  if (!hdr) out = {Mathf::Clamp01(out.r), Mathf::Clamp01(out.g), Mathf::Clamp01(out.b), 1.0f};
  return out;
}

void Color::RGBToHSV(const Color& rgb, float& h, float& s, float& v) {
  const float max = std::max({rgb.r, rgb.g, rgb.b});
  const float min = std::min({rgb.r, rgb.g, rgb.b});
  const float delta = max - min;
  v = max;
  s = max > 0.0f ? delta / max : 0.0f;
  // Greys have no hue, so 0 is reported, and the divisions by delta below are avoided.
  if (delta <= 0.0f) {
    h = 0.0f;
    return;
  }
  float sector;
  if (max == rgb.r) {
    sector = (rgb.g - rgb.b) / delta;
  } else if (max == rgb.g) {
    sector = (rgb.b - rgb.r) / delta + 2.0f;
  } else {
    sector = (rgb.r - rgb.g) / delta + 4.0f;
  }
  h = sector / 6.0f;
  // Reds leaning to blue come out negative: magenta (1, 0, 1) gives sector -1, and -1/6 wraps to
  // 5/6.
  if (h < 0.0f) h += 1.0f;
}

}  // namespace engine
