#pragma once

#include "engine/render/Renderer.h"

namespace engine {

// The drawing side of a particle system: sorting layer, order and fudge at
// the object's position. Particles themselves come with the particle
// system; until then the bounds are an empty box at the position.
class ParticleSystemRenderer : public Renderer {
  ENGINE_OBJECT(ParticleSystemRenderer, Renderer)

 public:
  ParticleSystemRenderer() = default;

  // Depth bias against other transparent renderers at the same order.
  float sortingFudge() const noexcept { return sortingFudge_; }
  void setSortingFudge(float fudge) noexcept { sortingFudge_ = fudge; }

 private:
  float sortingFudge_ = 0.0f;
};

}  // namespace engine
