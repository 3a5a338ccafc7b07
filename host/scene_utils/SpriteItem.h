#pragma once

#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "host/scene_utils/ASequence.h"

namespace Velmora::Util {

// A sprite shown for `time` seconds.
class SpriteItem : public ASequence<engine::Ref<engine::Sprite>> {
  ENGINE_OBJECT(SpriteItem, ASequence<engine::Ref<engine::Sprite>>)

 public:
  SpriteItem() = default;
};

}  // namespace Velmora::Util
