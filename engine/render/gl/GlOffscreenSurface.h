#pragma once

#include "engine/render/gl/GlFramebuffer.h"
#include "engine/render/gl/GlSurface.h"

namespace engine::gl {

// The headless screen: a framebuffer object that follows Screen's size.
class GlOffscreenSurface : public GlSurface {
 public:
  bool Prepare(int width, int height, GLuint& framebuffer) override;
  void Present() override {}

 private:
  GlFramebuffer framebuffer_;
};

}  // namespace engine::gl
