#pragma once

#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {

class Object;

// Late-bound sprite atlases: a sprite that refers to an atlas by tag asks
// for it here, and whoever listens (the game's asset manager) answers by
// calling the callback with the atlas, now or later. The atlas arrives as
// an Object until the engine has a sprite-atlas type.
class SpriteAtlasRequests {
 public:
  using Answer = std::function<void(Ref<Object>)>;

  SpriteAtlasRequests() = delete;

  // (tag, callback)
  static Event<std::string, Answer>& atlasRequested();
  // Raises the request; false when nobody listens (the callback is then never called).
  static bool Request(const std::string& tag, Answer answer);
};

}  // namespace engine
