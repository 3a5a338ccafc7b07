/*
 * Passes requests for an atlas tag to the listeners of one shared event and reports whether there
 * were any.
 */
#include "engine/render/SpriteAtlasRequests.h"

namespace engine {

Event<std::string, SpriteAtlasRequests::Answer>& SpriteAtlasRequests::atlasRequested() {
  static Event<std::string, Answer> event;
  return event;
}

bool SpriteAtlasRequests::Request(const std::string& tag, Answer answer) {
  if (atlasRequested().empty()) return false;
  atlasRequested().Invoke(tag, answer);
  return true;
}

}  // namespace engine
