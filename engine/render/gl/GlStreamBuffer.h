#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <span>

#include "engine/render/SpriteVertex.h"

namespace engine::gl {

// The sprite vertex stream: one vertex buffer refilled every pass (its
// storage orphaned, so the driver need not wait for the last frame's draws)
// and one index buffer of quads that only grows. Both are kept for the
// device's life.
class GlStreamBuffer {
 public:
  GlStreamBuffer();
  ~GlStreamBuffer();
  GlStreamBuffer(const GlStreamBuffer&) = delete;
  GlStreamBuffer& operator=(const GlStreamBuffer&) = delete;

  // Uploads the vertices and leaves the vertex array bound for drawing.
  void Upload(std::span<const SpriteVertex> vertices);

 private:
  void EnsureIndices(std::size_t quads);

  GLuint vertexArray_ = 0;
  GLuint vertices_ = 0;
  GLuint indices_ = 0;
  std::size_t quadCapacity_ = 0;
};

}  // namespace engine::gl
