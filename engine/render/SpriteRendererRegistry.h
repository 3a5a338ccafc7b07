#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class SpriteRenderer;

// Every live sprite renderer, in a flat list the cameras walk each frame.
// Removal swaps the last one into the gap, so membership changes are O(1);
// `version()` grows with each change so cached orders know to rebuild.
class SpriteRendererRegistry {
 public:
  static std::span<SpriteRenderer* const> all();
  static std::uint64_t version();

  // Called by SpriteRenderer itself; answers the renderer's slot.
  static int Add(SpriteRenderer* renderer);
  static void Remove(int slot);
};

}  // namespace engine
