#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {
class RenderTexture;
class Texture;
class Texture2D;
}

namespace engine::gl {

class GlFramebuffer;

// The GL textures of engine textures, by instance id: a Texture2D is
// uploaded on first use and again when its revision grows; a RenderTexture
// owns a framebuffer whose colour texture it samples as. Entries go when
// the engine texture dies (Forget).
class GlTextureCache {
 public:
  GlTextureCache();
  ~GlTextureCache();

  // The texture to sample; 0 for an unknown kind of texture. `bound` tells
  // whether it had to bind it (to upload or set sampling) on the active unit.
  GLuint Resolve(const Texture& texture, bool& bound);
  // Uploads now (Apply(true) is about to drop the pixels).
  void Upload(const Texture2D& texture);
  // The framebuffer of a render texture, made or resized as needed; null
  // when the driver refuses it.
  GlFramebuffer* Framebuffer(const RenderTexture& texture);
  void Forget(int instanceId);

 private:
  struct Entry {
    GLuint texture = 0;
    std::uint64_t revision = 0;
    std::unique_ptr<GlFramebuffer> framebuffer;
  };

  static void ApplySampling(const Texture& texture);

  std::unordered_map<int, Entry> entries_;
  std::vector<std::uint8_t> flipped_;  // upload scratch, bottom row first
};

}  // namespace engine::gl
