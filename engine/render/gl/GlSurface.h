#pragma once

#include <GLES3/gl3.h>

namespace engine::gl {

// The screen a device draws to when a camera has no render texture. The
// headless device draws into an offscreen framebuffer; a window's surface
// (SDL2) answers its default framebuffer and presents by swapping.
class GlSurface {
 public:
  virtual ~GlSurface() = default;
  // The framebuffer to draw the screen into, at least width x height;
  // 0 is the window's own. Answers false when it cannot be had.
  virtual bool Prepare(int width, int height, GLuint& framebuffer) = 0;
  // The frame is done: show it (swap), or nothing offscreen.
  virtual void Present() = 0;
};

}  // namespace engine::gl
