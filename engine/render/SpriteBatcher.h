#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/render/DrawBatch.h"
#include "engine/render/SpriteVertex.h"

namespace engine {

class SpriteRenderer;

// Turns sprite renderers, in draw order, into one vertex stream (four
// vertices a quad) and the fewest batches that order allows: a quad joins
// the batch before it when texture, shader, material, property block and
// mask state are the same. The buffers are kept between frames.
class SpriteBatcher {
 public:
  // Everything one renderer's quad needs, gathered once per frame in a flat
  // array so the walk in draw order reads no renderer objects.
  struct Quad {
    Vector3 corners[4];  // world space: bottom-left, bottom-right, top-right, top-left
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    std::uint32_t color = 0;
    std::uint32_t state = 0;  // index into the frame's state table
  };

  // Starts a frame's quads: forgets the last frame's states.
  void BeginQuads();
  // The renderer's quad through `localToWorld`: the sprite's rect around its
  // pivot in units (pixelsPerUnit), or `size` outside the Simple draw mode,
  // mirrored about the pivot by the flips. False when there is nothing to
  // draw (no sprite, or a sprite without a texture).
  bool MakeQuad(const SpriteRenderer& renderer, const Matrix4x4& localToWorld, Quad& quad);

  // Starts the vertex stream and batches (the quads' states stay).
  void Clear();
  void Add(const Quad& quad);

  std::span<const SpriteVertex> vertices() const noexcept { return vertices_; }
  std::span<const DrawBatch> batches() const noexcept { return batches_; }

 private:
  // The state's index in states_; equal states mostly share one.
  std::uint32_t Intern(const DrawBatch& state);

  std::vector<DrawBatch> states_;
  std::uint32_t lastState_ = 0;
  std::uint32_t batchState_ = 0;  // the state of the last quad added
  std::vector<SpriteVertex> vertices_;
  std::vector<DrawBatch> batches_;
};

}  // namespace engine
