/*
 * Evaluates and edits curves made of keys in time order. Evaluate first brings a time outside the
 * keys back into their range with WrapTime, then finds the two keys around it by binary search and
 * blends them with Hermite. The search relies on the order, so the constructor and the bulk
 * setters sort, while AddKey inserts at the right place.
 */
#include "engine/animation/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Tangents are slopes per second, so they are scaled by dt to fit the 0 to 1 range of s. With flat
// tangents from value 0 to 4, a quarter of the way (s = 0.25) gives h01 = 0.15625 and so 0.625.
float Hermite(const Keyframe& a, const Keyframe& b, float t) noexcept {
  const float dt = b.time - a.time;
  if (dt <= 0) return a.value;
  // An infinite tangent on either side makes the segment a step that holds the first key's value
  // until the next key.
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
  const float s = (t - a.time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace

double WrapTime(double t, double start, double end, WrapMode mode) noexcept {
  const double span = end - start;
  if (span <= 0) return start;
  if (mode == WrapMode::Loop) {
    // fmod keeps the sign of its first argument, so times before start need one span added: in the
    // range 0 to 2, -0.5 becomes 1.5.
    double r = std::fmod(t - start, span);
    if (r < 0) r += span;
    return start + r;
  }
  if (mode == WrapMode::PingPong) {
    // The period is there and back, twice the span, and its second half is mirrored: in the range
    // 0 to 2, time 3 becomes 4 - 3 = 1.
    double r = std::fmod(t - start, 2 * span);
    if (r < 0) r += 2 * span;
    return start + (r <= span ? r : 2 * span - r);
  }
  return std::clamp(t, start, end);
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) { Sort(); }

Ref<AnimationCurve> AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
  return Ref<AnimationCurve>(new AnimationCurve({{timeStart, value, 0, 0}, {timeEnd, value, 0, 0}}));
}

Ref<AnimationCurve> AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  const float dt = timeEnd - timeStart;
  const float slope = dt != 0 ? (valueEnd - valueStart) / dt : 0.0f;
  return Ref<AnimationCurve>(
      new AnimationCurve({{timeStart, valueStart, 0, slope}, {timeEnd, valueEnd, slope, 0}}));
}

Ref<AnimationCurve> AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  return Ref<AnimationCurve>(new AnimationCurve({{timeStart, valueStart, 0, 0}, {timeEnd, valueEnd, 0, 0}}));
}

float AnimationCurve::Evaluate(float time) const noexcept {
  if (keys_.empty()) return 0;
  if (keys_.size() == 1) return keys_.front().value;
  const float first = keys_.front().time;
  const float last = keys_.back().time;
  float t = time;
  if (t < first) {
    t = static_cast<float>(WrapTime(t, first, last, preWrapMode_));
  } else if (t > last) {
    t = static_cast<float>(WrapTime(t, first, last, postWrapMode_));
  }
  // First key strictly after t: the segment is [it - 1, it].
  auto it = std::upper_bound(keys_.begin(), keys_.end(), t,
                             [](float value, const Keyframe& key) { return value < key.time; });
  if (it == keys_.begin()) return keys_.front().value;
  // A time equal to the last key's has no key after it and ends here, which keeps the read of *it
  // below within the list.
  if (it == keys_.end()) return keys_.back().value;
  return Hermite(*(it - 1), *it, t);
}

void AnimationCurve::setKeys(std::vector<Keyframe> keys) {
  keys_ = std::move(keys);
  Sort();
}

int AnimationCurve::AddKey(const Keyframe& key) {
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                             [](const Keyframe& k, float t) { return k.time < t; });
  if (it != keys_.end() && it->time == key.time) return -1;
  const auto placed = keys_.insert(it, key);  // may reallocate: take begin() after
  return static_cast<int>(placed - keys_.begin());
}

int AnimationCurve::AddKey(float time, float value) {
  const int index = AddKey(Keyframe{time, value, 0, 0});
  if (index >= 0) {
    // The neighbours' slopes depend on the new key too. Adding (1, 1) between (0, 0) and (2, 4)
    // gives slopes 1, 2 and 3 from first to last.
    SmoothTangents(index, 0);
    if (index > 0) SmoothTangents(index - 1, 0);
    if (index + 1 < length()) SmoothTangents(index + 1, 0);
  }
  return index;
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
  if (index < 0 || index >= length()) return -1;
  const Keyframe old = keys_[static_cast<std::size_t>(index)];
  keys_.erase(keys_.begin() + index);
  const int placed = AddKey(key);
  // The key was taken out first so that it cannot collide with itself when its time is unchanged.
  // If another key holds the new time, the old one goes back to its place.
  if (placed < 0) keys_.insert(keys_.begin() + index, old);
  return placed;
}

void AnimationCurve::RemoveKey(int index) {
  if (index >= 0 && index < length()) keys_.erase(keys_.begin() + index);
}

void AnimationCurve::SmoothTangents(int index, float weight) {
  (void)weight;  // unweighted tangents only
  if (index < 0 || index >= length()) return;
  const auto i = static_cast<std::size_t>(index);
  Keyframe& k = keys_[i];
  float slope = 0;
  // An inner key takes the slope between its two neighbours, an end key the slope of its only
  // segment, and a lone key stays flat.
  if (i > 0 && i + 1 < keys_.size()) {
    const Keyframe& a = keys_[i - 1];
    const Keyframe& b = keys_[i + 1];
    slope = (b.value - a.value) / (b.time - a.time);
  } else if (keys_.size() >= 2) {
    const Keyframe& a = i == 0 ? keys_[0] : keys_[i - 1];
    const Keyframe& b = i == 0 ? keys_[1] : keys_[i];
    slope = (b.value - a.value) / (b.time - a.time);
  }
  k.inTangent = k.outTangent = slope;
}

std::vector<Vector4> AnimationCurve::keyVectors() const {
  std::vector<Vector4> out;
  out.reserve(keys_.size());
  for (const Keyframe& k : keys_) out.push_back({k.time, k.value, k.inTangent, k.outTangent});
  return out;
}

void AnimationCurve::setKeyVectors(const std::vector<Vector4>& keys) {
  keys_.clear();
  keys_.reserve(keys.size());
  for (const Vector4& v : keys) keys_.push_back({v.x, v.y, v.z, v.w});
  Sort();
}

void AnimationCurve::Sort() {
  // Keys of equal time keep their given order, and at that exact time Evaluate starts from the
  // last of them, which makes a jump in value.
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

}  // namespace engine
