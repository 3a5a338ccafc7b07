#pragma once

#include <cstdint>

#include "engine/render/SpriteRenderer.h"

namespace engine {

class Material;
class MaterialPropertyBlock;
class Shader;
class Texture;

// A run of consecutive sprite quads that share everything a draw call sets:
// texture, shader and material, property block and mask state. Quads
// [firstQuad, firstQuad + quadCount) of the frame's vertex stream.
struct DrawBatch {
  const Texture* texture = nullptr;
  const Shader* shader = nullptr;
  const Material* material = nullptr;             // null: the shader's defaults
  const MaterialPropertyBlock* properties = nullptr;  // null: none
  SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;
  std::uint32_t firstQuad = 0;
  std::uint32_t quadCount = 0;

  bool SharesStateWith(const DrawBatch& other) const noexcept {
    return texture == other.texture && shader == other.shader && material == other.material &&
           properties == other.properties && maskInteraction == other.maskInteraction;
  }
};

}  // namespace engine
