#pragma once

#include "engine/core/Ref.h"
#include "engine/render/Texture.h"

namespace engine {

// A texture cameras draw into (a framebuffer with an RGBA8 colour buffer and
// an optional depth buffer). Its GPU side is made on first use by the render
// device and freed with the texture. Texel (0, 0) is the bottom-left, as for
// Texture2D.
class RenderTexture : public Texture {
  ENGINE_OBJECT(RenderTexture, Texture)

 public:
  RenderTexture() = default;
  // depth: bits of the depth buffer (0, 16, 24 or 32; 0 has none). Sides
  // below 1 are raised to 1.
  RenderTexture(int width, int height, int depth = 24);

  int depth() const noexcept { return depth_; }

  // The texture ReadPixels reads from; null reads the screen.
  static RenderTexture* active();
  static void setActive(RenderTexture* texture);

  // A texture for a short use (screenshots); give it back with ReleaseTemporary.
  static Ref<RenderTexture> GetTemporary(int width, int height, int depth = 24);
  static void ReleaseTemporary(Ref<RenderTexture>& texture);

 private:
  int depth_ = 24;
};

}  // namespace engine
