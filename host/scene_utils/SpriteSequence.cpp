/*
 * Puts an entry's sprite on a target's renderer. Do checks target, index and entry first, then
 * RendererOf answers from the cache or searches and remembers.
 */
#include "host/scene_utils/SpriteSequence.h"

namespace Velmora::Util {

engine::SpriteRenderer* SpriteSequence::RendererOf(engine::Component* target) {
  auto cached = _cashe.find(target->GetInstanceID());
  // A cached renderer may have been destroyed since, so a dead reference leads to a new search,
  // and a hit overwrites the old entry.
  if (cached != _cashe.end() && cached->second.IsAlive()) return cached->second.get();
  engine::SpriteRenderer* renderer = target->As<engine::SpriteRenderer>();
  if (renderer == nullptr) renderer = target->GetComponent<engine::SpriteRenderer>();
  // Only hits are cached, so a renderer added later is still found.
  if (renderer != nullptr) _cashe[target->GetInstanceID()] = engine::Ref<engine::SpriteRenderer>(renderer);
  return renderer;
}

void SpriteSequence::Do(engine::Component* target, int index) {
  if (!engine::IsAlive(target) || index < 0 || index >= static_cast<int>(sequence.size())) return;
  const engine::Ref<SpriteItem>& entry = sequence[static_cast<std::size_t>(index)];
  if (!entry) return;
  if (engine::SpriteRenderer* renderer = RendererOf(target)) renderer->setSprite(entry->item);
}

void SpriteSequence::OnDisable() { _cashe.clear(); }

}  // namespace Velmora::Util
