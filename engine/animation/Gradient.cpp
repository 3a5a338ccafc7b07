/*
 * Works out a colour for a position in 0..1 from two independent key lists, one for rgb and one
 * for alpha. Every key setter ends in SortKeys, and that order is what allows KeyAtOrAfter to use
 * a binary search. Evaluate samples each list through the same template and joins the results. The
 * vector forms are converted to keys and pass through the same setters.
 */
#include "engine/animation/Gradient.h"

#include <algorithm>

namespace engine {
namespace {

// Index of the first key at or after t, or size when t is past the last.
template <class Key>
std::size_t KeyAtOrAfter(const std::vector<Key>& keys, float t) {
  return static_cast<std::size_t>(
      std::lower_bound(keys.begin(), keys.end(), t, [](const Key& k, float v) { return k.time < v; }) -
      keys.begin());
}

// Blends a per-key quantity (read by `get`) at t; Fixed takes the key at or after t.
template <class Key, class Get>
auto Sample(const std::vector<Key>& keys, float t, GradientMode mode, Get get) {
  // Needs at least one key, since keys.back() is read when t lies past the last; Evaluate tests
  // for empty lists before calling.
  const std::size_t i = KeyAtOrAfter(keys, t);
  if (i >= keys.size()) return get(keys.back());
  if (i == 0 || mode == GradientMode::Fixed || keys[i].time == t) return get(keys[i]);
  const Key& a = keys[i - 1];
  const Key& b = keys[i];
  // Here a.time < t < b.time, so the divisor is above zero even if keys share a time. Keys at 0.2
  // and 0.6 with t = 0.3 give s = 0.25.
  const float s = (t - a.time) / (b.time - a.time);
  return get(a) + (get(b) - get(a)) * s;
}

template <class Key>
void SortKeys(std::vector<Key>& keys) {
  // Clamping can create ties: keys given at 1.5 and then 1.2 both end up at 1, in that order.
  for (Key& k : keys) k.time = std::clamp(k.time, 0.0f, 1.0f);
  // Stable, so keys with equal times keep the caller's order. In Blend mode two keys at 0.5 make a
  // hard edge: the first holds at 0.5 itself, the second counts just after.
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

}  // namespace

Gradient::Gradient()
    : colorKeys_{{Color(1, 1, 1, 1), 0.0f}, {Color(1, 1, 1, 1), 1.0f}}, alphaKeys_{{1.0f, 0.0f}, {1.0f, 1.0f}} {}

Color Gradient::Evaluate(float time) const noexcept {
  const float t = std::clamp(time, 0.0f, 1.0f);
  Color out(1, 1, 1, 1);
  if (!colorKeys_.empty()) {
    // Vector4 is only a carrier for blending three channels at once. The key colour's own alpha is
    // left out, so alpha comes from alphaKeys_ alone.
    const Vector4 rgb = Sample(colorKeys_, t, mode_, [](const GradientColorKey& k) {
      return Vector4(k.color.r, k.color.g, k.color.b, 0.0f);
    });
    out.r = rgb.x;
    out.g = rgb.y;
    out.b = rgb.z;
  }
  if (!alphaKeys_.empty()) out.a = Sample(alphaKeys_, t, mode_, [](const GradientAlphaKey& k) { return k.alpha; });
  return out;
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
  setColorKeys(std::move(colorKeys));
  setAlphaKeys(std::move(alphaKeys));
}

void Gradient::setColorKeys(std::vector<GradientColorKey> keys) {
  colorKeys_ = std::move(keys);
  SortKeys(colorKeys_);
}

void Gradient::setAlphaKeys(std::vector<GradientAlphaKey> keys) {
  alphaKeys_ = std::move(keys);
  SortKeys(alphaKeys_);
}

std::vector<Vector4> Gradient::colorKeyVectors() const {
  std::vector<Vector4> out;
  // Packed as r, g, b, time. The colour's alpha is dropped, so a round trip through
  // setColorKeyVectors brings it back as 1.
  for (const GradientColorKey& k : colorKeys_) out.push_back({k.color.r, k.color.g, k.color.b, k.time});
  return out;
}

void Gradient::setColorKeyVectors(const std::vector<Vector4>& keys) {
  std::vector<GradientColorKey> out;
  for (const Vector4& v : keys) out.push_back({Color(v.x, v.y, v.z, 1.0f), v.w});
  setColorKeys(std::move(out));
}

std::vector<Vector2> Gradient::alphaKeyVectors() const {
  std::vector<Vector2> out;
  for (const GradientAlphaKey& k : alphaKeys_) out.push_back({k.alpha, k.time});
  return out;
}

void Gradient::setAlphaKeyVectors(const std::vector<Vector2>& keys) {
  std::vector<GradientAlphaKey> out;
  // x is the alpha and y the time, the order alphaKeyVectors writes.
  for (const Vector2& v : keys) out.push_back({v.x, v.y});
  setAlphaKeys(std::move(out));
}

}  // namespace engine
