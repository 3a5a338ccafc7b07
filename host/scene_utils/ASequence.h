#pragma once

#include "engine/core/Object.h"

namespace Velmora::Util {

// One timed entry of a sequence: `item` shows for `time` seconds. A record
// (written inline in data assets); concrete entries derive from it with
// their own ENGINE_OBJECT, e.g. SpriteItem.
template <class Item>
class ASequence : public engine::Object {
 public:
  float time = 0.0f;
  Item item{};

 protected:
  ASequence() = default;
};

}  // namespace Velmora::Util
