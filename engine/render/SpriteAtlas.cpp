/*
 * Builds a named set of sprites and finds them by name. Create records each sprite's index in
 * byName_ while it checks the list, then moves the list over in the same order, so the indices
 * stay right. GetSprite goes through that map, while CanBindTo compares addresses.
 */
#include "engine/render/SpriteAtlas.h"

#include <algorithm>

#include "engine/core/Debug.h"

namespace engine {

namespace {

Ref<SpriteAtlas> Refuse(const std::string& tag, std::string reason, std::string* error) {
  // Logged before the move below takes the text away.
  Debug::LogError("SpriteAtlas " + tag + ": " + reason);
  if (error != nullptr) *error = std::move(reason);
  return nullptr;
}

}  // namespace

Ref<SpriteAtlas> SpriteAtlas::Create(std::string tag, std::vector<Ref<Sprite>> sprites, std::string* error) {
  Ref<SpriteAtlas> atlas = MakeRef<SpriteAtlas>();
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    const std::string at = "sprites[" + std::to_string(i) + "]";
    if (!engine::IsAlive(sprites[i].get())) return Refuse(tag, at + ": no sprite", error);
    const std::string& name = sprites[i]->name();
    if (name.empty()) return Refuse(tag, at + ".name: empty", error);
    // The map copies the name, so renaming a sprite later doesn't change the key it is found by.
    if (!atlas->byName_.emplace(name, i).second) {
      return Refuse(tag, at + ".name: \"" + name + "\" is used twice", error);
    }
  }
  atlas->sprites_ = std::move(sprites);
  atlas->setName(std::move(tag));
  return atlas;
}

Sprite* SpriteAtlas::GetSprite(std::string_view name) const {
  const auto found = byName_.find(name);
  return found == byName_.end() ? nullptr : sprites_[found->second].get();
}

bool SpriteAtlas::CanBindTo(const Sprite* sprite) const noexcept {
  if (sprite == nullptr) return false;
  return std::any_of(sprites_.begin(), sprites_.end(),
                     [sprite](const Ref<Sprite>& own) { return own.get() == sprite; });
}

void SpriteAtlas::OnDeath() {
  // Cleared along with the sprites, as a leftover index would point into an empty vector.
  byName_.clear();
  sprites_.clear();
}

}  // namespace engine
