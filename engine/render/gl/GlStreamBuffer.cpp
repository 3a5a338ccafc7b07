/*
 * Feeds sprite quads to the GPU from one vertex array. The constructor records the layout, and
 * each Upload grows the shared index pattern if needed and replaces the vertices. The caller then
 * draws with the array still bound.
 */
#include "engine/render/gl/GlStreamBuffer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine::gl {

GlStreamBuffer::GlStreamBuffer() {
  glGenVertexArrays(1, &vertexArray_);
  glGenBuffers(1, &vertices_);
  glGenBuffers(1, &indices_);
  glBindVertexArray(vertexArray_);
  // glVertexAttribPointer captures the buffer bound at that moment, so this must come before the
  // attributes.
  glBindBuffer(GL_ARRAY_BUFFER, vertices_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
  const auto stride = static_cast<GLsizei>(sizeof(SpriteVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(SpriteVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(SpriteVertex, u)));
  glEnableVertexAttribArray(2);
  // Normalised: a colour byte of 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(SpriteVertex, color)));
  glBindVertexArray(0);
}

GlStreamBuffer::~GlStreamBuffer() {
  glDeleteBuffers(1, &indices_);
  glDeleteBuffers(1, &vertices_);
  glDeleteVertexArrays(1, &vertexArray_);
}

// The vertex array must be bound, since it holds the element buffer binding. Capacity at least
// doubles: from 100, a need of 150 gives 200 and 500 gives 500.
void GlStreamBuffer::EnsureIndices(std::size_t quads) {
  if (quads <= quadCapacity_) return;
  // 32-bit indices: a frame may hold more than 16,384 quads.
  const std::size_t capacity = std::max<std::size_t>(quads, quadCapacity_ * 2);
  std::vector<std::uint32_t> indices(capacity * 6);
  for (std::size_t q = 0; q < capacity; ++q) {
    const auto base = static_cast<std::uint32_t>(q * 4);
    // Two triangles share a diagonal: quad 2 has base 8 and gives 8, 9, 10 and 10, 11, 8.
    const std::uint32_t quad[6] = {base, base + 1, base + 2, base + 2, base + 3, base};
    std::copy(quad, quad + 6, indices.begin() + static_cast<std::ptrdiff_t>(q * 6));
  }
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  quadCapacity_ = capacity;
}

void GlStreamBuffer::Upload(std::span<const SpriteVertex> vertices) {
  glBindVertexArray(vertexArray_);
  // The array buffer binding is not part of the vertex array, so it is set separately.
  glBindBuffer(GL_ARRAY_BUFFER, vertices_);
  EnsureIndices(vertices.size() / 4);
  // Re-specifying the storage orphans last frame's, so the driver need not
  // wait for draws still reading it; one call copies the frame's vertices.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size_bytes()), vertices.data(), GL_STREAM_DRAW);
}

}  // namespace engine::gl
