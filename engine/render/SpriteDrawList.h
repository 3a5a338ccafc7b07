#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/RenderOrder.h"
#include "engine/render/SpriteBatcher.h"

namespace engine {

class Camera;

// What one camera draws of the sprite renderers: every renderer gets a sort
// key (sorting layer, order, distance along the view), the kept order is
// repaired, and the renderers the camera sees (enabled, active, on a layer
// of its culling mask, inside its view) are batched in that order. One per
// camera, so each keeps its own order from frame to frame.
class SpriteDrawList {
 public:
  struct Stats {
    std::size_t renderers = 0;   // sprite renderers considered
    std::size_t drawn = 0;       // quads that passed culling
    std::size_t batches = 0;     // draw calls
    std::size_t textureChanges = 0;  // batch boundaries that switch texture
    std::size_t resorted = 0;    // keys that changed since the last build
    bool fullSort = false;
  };

  // Sorts and batches for `camera` seen through `viewProjection`.
  void Build(const Camera& camera, const Matrix4x4& viewProjection);

  const SpriteBatcher& batcher() const noexcept { return batcher_; }
  const Stats& stats() const noexcept { return stats_; }

 private:
  // One pass over the renderers in slot order (memory order): sort key,
  // whether the camera sees it, and its quad, into flat arrays.
  void Prepare(const Camera& camera, const Matrix4x4& viewProjection);
  void BatchVisible();
  void HoldBatchObjects();

  RenderOrder order_;
  std::vector<SortKey> keys_;
  std::vector<SpriteBatcher::Quad> quads_;  // by slot
  std::vector<std::uint8_t> visible_;       // by slot
  std::uint64_t registryVersion_ = 0;
  SpriteBatcher batcher_;
  // What the batches point at, held until the next build: a pre-render
  // handler that destroys a renderer (and with it the last reference to its
  // texture or material) cannot pull them from under the draw.
  std::vector<Ref<Object>> batchObjects_;
  Stats stats_;
};

}  // namespace engine
