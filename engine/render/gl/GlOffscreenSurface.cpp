/*
 * Keeps the screen in a framebuffer with 24-bit depth, remade when its size changes.
 */
#include "engine/render/gl/GlOffscreenSurface.h"

namespace engine::gl {

bool GlOffscreenSurface::Prepare(int width, int height, GLuint& framebuffer) {
  if (!framebuffer_.Ensure(width, height, 24)) return false;
  framebuffer = framebuffer_.framebuffer();
  return true;
}

}  // namespace engine::gl
