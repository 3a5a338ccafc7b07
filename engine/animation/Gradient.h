#pragma once

#include <vector>

#include "engine/animation/GradientKeys.h"
#include "engine/animation/GradientMode.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"

namespace engine {

// Colour over 0..1 from colour keys (rgb) and alpha keys, kept sorted by
// time. A new gradient is white and opaque over the whole range; without
// colour keys the colour is white, without alpha keys alpha is 1. A record:
// documents write it inline (`"colorKeys": [[r, g, b, time], ...]`,
// `"alphaKeys": [[alpha, time], ...]`, `"mode": "Blend"`).
class Gradient : public Object {
  ENGINE_OBJECT(Gradient, Object)

 public:
  Gradient();

  Color Evaluate(float time) const noexcept;
  void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);

  const std::vector<GradientColorKey>& colorKeys() const noexcept { return colorKeys_; }
  void setColorKeys(std::vector<GradientColorKey> keys);
  const std::vector<GradientAlphaKey>& alphaKeys() const noexcept { return alphaKeys_; }
  void setAlphaKeys(std::vector<GradientAlphaKey> keys);
  GradientMode mode() const noexcept { return mode_; }
  void setMode(GradientMode mode) noexcept { mode_ = mode; }

  // Document and script forms of the keys.
  std::vector<Vector4> colorKeyVectors() const;
  void setColorKeyVectors(const std::vector<Vector4>& keys);
  std::vector<Vector2> alphaKeyVectors() const;
  void setAlphaKeyVectors(const std::vector<Vector2>& keys);

 private:
  std::vector<GradientColorKey> colorKeys_;
  std::vector<GradientAlphaKey> alphaKeys_;
  GradientMode mode_ = GradientMode::Blend;
};

}  // namespace engine
