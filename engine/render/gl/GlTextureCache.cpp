/*
 * Turns engine textures into GL names ready to sample, with one entry per instance id that
 * Resolve, Upload and Framebuffer create on demand. Resolve compares revisions, sends stale 2D
 * textures through Upload and render textures through Framebuffer, then returns the name.
 * Uploading and setting sampling both act on the active unit's GL_TEXTURE_2D binding, so a GL
 * context must be current and callers must heed `bound`.
 */
#include "engine/render/gl/GlTextureCache.h"

#include <cstring>

#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GlFramebuffer.h"

namespace engine::gl {
namespace {

GLint Wrap(TextureWrapMode mode) {
  switch (mode) {
    case TextureWrapMode::Clamp:
    case TextureWrapMode::MirrorOnce:  // ES 3.0 has no mirror-once; the nearest is clamping
      return GL_CLAMP_TO_EDGE;
    case TextureWrapMode::Mirror:
      return GL_MIRRORED_REPEAT;
    case TextureWrapMode::Repeat:
      break;
  }
  return GL_REPEAT;
}

}  // namespace

GlTextureCache::GlTextureCache() = default;

GlTextureCache::~GlTextureCache() {
  // Framebuffers are not touched here; they go with their entries when the map is destroyed.
  for (auto& [id, entry] : entries_)
    if (entry.texture != 0) glDeleteTextures(1, &entry.texture);
}

void GlTextureCache::ApplySampling(const Texture& texture) {
  const bool point = texture.filterMode() == FilterMode::Point;
  // Only level 0 is ever uploaded, and GL's default minifying filter expects mipmaps, so without
  // this the texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, Wrap(texture.wrapMode()));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, Wrap(texture.wrapMode()));
}

void GlTextureCache::Upload(const Texture2D& texture) {
  Entry& entry = entries_[texture.GetInstanceID()];
  if (entry.texture == 0) glGenTextures(1, &entry.texture);
  glBindTexture(GL_TEXTURE_2D, entry.texture);
  const Image& image = texture.image();
  if (!image.empty()) {
    // The image keeps file order (top row first); GL's first row is v = 0,
    // the bottom, as texel y = 0 is.
    const std::size_t row = static_cast<std::size_t>(image.width()) * 4;
    flipped_.resize(row * static_cast<std::size_t>(image.height()));
    // With height 3, GL rows 0, 1, 2 are copied from image rows 2, 1, 0.
    for (int y = 0; y < image.height(); ++y)
      std::memcpy(&flipped_[row * static_cast<std::size_t>(y)],
                  &image.pixels()[row * static_cast<std::size_t>(image.height() - 1 - y)], row);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 flipped_.data());
  } else if (entry.revision == 0) {
    // Never uploaded and nothing to upload: one transparent texel.
    const std::uint8_t clear[4] = {0, 0, 0, 0};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear);
  }
  ApplySampling(texture);
  // Stored one higher so 0 can mean never uploaded: revision 0 is kept as 1, and a bump to 1 then
  // mismatches (1 against 2).
  entry.revision = texture.revision() + 1;
}

GLuint GlTextureCache::Resolve(const Texture& texture, bool& bound) {
  bound = false;
  if (const auto* t2d = texture.As<Texture2D>()) {
    auto it = entries_.find(texture.GetInstanceID());
    // Unreadable textures keep what was uploaded before their pixels went.
    const bool stale = it == entries_.end() || (t2d->isReadable() && it->second.revision != t2d->revision() + 1);
    if (stale) Upload(*t2d);
    bound = stale;
    // Looked up afresh because Upload may have inserted the entry, leaving `it` at end().
    return entries_[texture.GetInstanceID()].texture;
  }
  if (const auto* rt = texture.As<RenderTexture>()) {
    GlFramebuffer* framebuffer = Framebuffer(*rt);
    if (framebuffer == nullptr) return 0;
    glBindTexture(GL_TEXTURE_2D, framebuffer->colorTexture());
    ApplySampling(texture);
    bound = true;
    return framebuffer->colorTexture();
  }
  return 0;
}

GlFramebuffer* GlTextureCache::Framebuffer(const RenderTexture& texture) {
  Entry& entry = entries_[texture.GetInstanceID()];
  if (!entry.framebuffer) entry.framebuffer = std::make_unique<GlFramebuffer>();
  // On failure the entry stays, so the next call tries again. The returned pointer is owned by the
  // entry and dies with Forget.
  if (!entry.framebuffer->Ensure(texture.width(), texture.height(), texture.depth())) return nullptr;
  return entry.framebuffer.get();
}

void GlTextureCache::Forget(int instanceId) {
  auto it = entries_.find(instanceId);
  if (it == entries_.end()) return;
  if (it->second.texture != 0) glDeleteTextures(1, &it->second.texture);
  entries_.erase(it);
}

}  // namespace engine::gl
