#pragma once

#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/render/SpriteAtlas.h"

namespace engine {

// Late-bound sprite atlases: a sprite that refers to an atlas by tag asks
// for it here, and whoever listens (the game's asset manager) answers by
// calling the callback with the atlas (or null when it has none), now or
// later.
class SpriteAtlasRequests {
 public:
  using Answer = std::function<void(Ref<SpriteAtlas>)>;

  SpriteAtlasRequests() = delete;

  // (tag, callback)
  static Event<std::string, Answer>& atlasRequested();
  // Raises the request; false when nobody listens (the callback is then never called).
  static bool Request(const std::string& tag, Answer answer);
};

}  // namespace engine
