#pragma once

#include <vector>

#include "engine/animation/Keyframe.h"
#include "engine/animation/WrapMode.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector4.h"

namespace engine {

// A keyframed curve: cubic Hermite segments between keys sorted by time.
// Outside the keys it holds the end values or repeats (preWrapMode before
// the first key, postWrapMode after the last). No keys evaluate to 0, one
// key to its value. A record: documents write it inline
// (`"keys": [[time, value, inTangent, outTangent], ...]`).
class AnimationCurve : public Object {
  ENGINE_OBJECT(AnimationCurve, Object)

 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);

  static Ref<AnimationCurve> Constant(float timeStart, float timeEnd, float value);
  static Ref<AnimationCurve> Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  // Flat tangents at both ends: smooth start and stop.
  static Ref<AnimationCurve> EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

  float Evaluate(float time) const noexcept;
  // Lets the curve stand wherever a float(float) callable is taken.
  float operator()(float time) const noexcept { return Evaluate(time); }

  const std::vector<Keyframe>& keys() const noexcept { return keys_; }
  void setKeys(std::vector<Keyframe> keys);
  int length() const noexcept { return static_cast<int>(keys_.size()); }
  // Inserts a key; answers its index, or -1 when a key already sits at `time`.
  int AddKey(const Keyframe& key);
  int AddKey(float time, float value);
  // Replaces key `index` by `key` (re-sorted); answers its new index, -1 when
  // `index` is out of range or another key sits at the new time.
  int MoveKey(int index, const Keyframe& key);
  void RemoveKey(int index);
  // Slopes of key `index` from its neighbours (Catmull-Rom style, 0 weight).
  void SmoothTangents(int index, float weight);

  WrapMode preWrapMode() const noexcept { return preWrapMode_; }
  void setPreWrapMode(WrapMode mode) noexcept { preWrapMode_ = mode; }
  WrapMode postWrapMode() const noexcept { return postWrapMode_; }
  void setPostWrapMode(WrapMode mode) noexcept { postWrapMode_ = mode; }

  // Keys as (time, value, inTangent, outTangent): the document and script form.
  std::vector<Vector4> keyVectors() const;
  void setKeyVectors(const std::vector<Vector4>& keys);

 private:
  void Sort();
  std::vector<Keyframe> keys_;
  WrapMode preWrapMode_ = WrapMode::Clamp;
  WrapMode postWrapMode_ = WrapMode::Clamp;
};

}  // namespace engine
