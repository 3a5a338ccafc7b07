#pragma once

#include <unordered_map>

#include "engine/core/Ref.h"
#include "engine/render/SpriteRenderer.h"
#include "host/scene_utils/Sequence.h"
#include "host/scene_utils/SpriteItem.h"

namespace Velmora::Util {

// A timed list of sprites: Do(target, index) shows entry index's sprite on
// the target's sprite renderer (the target itself when it is one, else the
// one on its object), found once per target and cached.
class SpriteSequence : public Sequence<SpriteItem> {
  ENGINE_OBJECT(SpriteSequence, Sequence<SpriteItem>)

 public:
  SpriteSequence() = default;

  void Do(engine::Component* target, int index) override;
  // Empties the renderer cache (the asset going out of use).
  void OnDisable();

 private:
  engine::SpriteRenderer* RendererOf(engine::Component* target);

  // Keyed by instance id: addresses of destroyed components get reused.
  std::unordered_map<int, engine::Ref<engine::SpriteRenderer>> _cashe;
};

}  // namespace Velmora::Util
