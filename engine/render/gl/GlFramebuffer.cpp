/*
 * Owns a colour texture and an optional depth renderbuffer, and rebuilds them as a set. Ensure
 * returns early when nothing changed; otherwise it releases the old objects, builds new ones and
 * checks them. A failure leaves the object empty, so the next Ensure tries again.
 */
#include "engine/render/gl/GlFramebuffer.h"

namespace engine::gl {
namespace {

// Rounds up to the next format: 16 gives 16 bits, 17 gives 24, 25 gives 32-bit float.
GLenum DepthFormat(int bits) { return bits <= 16 ? GL_DEPTH_COMPONENT16 : bits <= 24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT32F; }

}  // namespace

GlFramebuffer::~GlFramebuffer() { Release(); }

void GlFramebuffer::Release() {
  if (depth_ != 0) glDeleteRenderbuffers(1, &depth_);
  if (color_ != 0) glDeleteTextures(1, &color_);
  if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
  depth_ = color_ = framebuffer_ = 0;
  width_ = height_ = 0;
  depthBits_ = -1;
}

bool GlFramebuffer::Ensure(int width, int height, int depthBits) {
  if (framebuffer_ != 0 && width == width_ && height == height_ && depthBits == depthBits_) return true;
  Release();
  // Made in the middle of a pass (a render texture sampled before it was
  // drawn into): the pass's framebuffer is bound again afterwards.
  GLint previous = 0;
  // Read after Release: deleting the bound framebuffer resets the binding to 0, so no deleted name
  // is restored.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glGenTextures(1, &color_);
  glBindTexture(GL_TEXTURE_2D, color_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The default minifying filter expects mipmaps; with level 0 alone the texture would be
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  if (depthBits > 0) {
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, DepthFormat(depthBits), width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  }
  width_ = width;
  height_ = height;
  depthBits_ = depthBits;
  // The check looks at the bound framebuffer, so it precedes the restore.
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  if (!complete) Release();
  return complete;
}

}  // namespace engine::gl
