/*
 * Creates render textures with sides of at least 1 and keeps one shared reference to the active
 * one.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>

namespace engine {
namespace {

Ref<RenderTexture>& Active() {
  static Ref<RenderTexture> active;
  return active;
}

// Rounds up to a supported depth: 17 gives 24, and 25 or more gives 32.
int DepthBits(int depth) { return depth <= 0 ? 0 : depth <= 16 ? 16 : depth <= 24 ? 24 : 32; }

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth) : depth_(DepthBits(depth)) {
  SetSize(std::max(width, 1), std::max(height, 1));
}

RenderTexture* RenderTexture::active() { return Active().get(); }

// Held by reference, so a texture released while active cannot leave a dangling target.
void RenderTexture::setActive(RenderTexture* texture) { Active() = Ref<RenderTexture>(texture); }

Ref<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depth) {
  return MakeRef<RenderTexture>(width, height, depth);
}

// Clears the active slot first, since its reference would otherwise keep the texture alive.
void RenderTexture::ReleaseTemporary(Ref<RenderTexture>& texture) {
  if (Active() == texture) Active() = nullptr;
  texture = nullptr;
}

}  // namespace engine
