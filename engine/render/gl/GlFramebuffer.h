#pragma once

#include <GLES3/gl3.h>

namespace engine::gl {

// A framebuffer object with an RGBA8 colour texture and, when asked, a depth
// renderbuffer: the GPU side of a render texture and of the headless screen.
class GlFramebuffer {
 public:
  GlFramebuffer() = default;
  ~GlFramebuffer();
  GlFramebuffer(const GlFramebuffer&) = delete;
  GlFramebuffer& operator=(const GlFramebuffer&) = delete;

  // (Re)creates the buffers when the size or depth changed; false when the
  // driver refuses the combination.
  bool Ensure(int width, int height, int depthBits);

  GLuint framebuffer() const noexcept { return framebuffer_; }
  GLuint colorTexture() const noexcept { return color_; }
  int width() const noexcept { return width_; }
  int height() const noexcept { return height_; }

 private:
  void Release();

  GLuint framebuffer_ = 0;
  GLuint color_ = 0;
  GLuint depth_ = 0;
  int width_ = 0;
  int height_ = 0;
  int depthBits_ = -1;
};

}  // namespace engine::gl
