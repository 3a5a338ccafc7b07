#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"

namespace engine {

// A named set of sprites, found by their names; its tag is its own name
// (the name sprites and the game's atlas requests know it by).
//
// GetSprite hands out the atlas's own sprite, not a copy: sprites are
// immutable, so a copy would protect nothing, while sharing keeps one object
// per sprite (CanBindTo and renderer comparisons see the same sprite, and a
// lookup allocates nothing). The atlas keeps its sprites and their textures
// alive until it is destroyed or let go.
class SpriteAtlas : public Object {
  ENGINE_OBJECT(SpriteAtlas, Object)

 public:
  SpriteAtlas() = default;

  // An atlas named `tag` over `sprites`, each found by its own name(), kept
  // in the given order. Null (with an error line, and the reason in `error`
  // when given) for a missing sprite, an empty name or a name used twice;
  // the reason names the index: "sprites[2].name: \"grass\" is used twice".
  static Ref<SpriteAtlas> Create(std::string tag, std::vector<Ref<Sprite>> sprites, std::string* error = nullptr);

  const std::string& tag() const noexcept { return name(); }
  int spriteCount() const noexcept { return static_cast<int>(sprites_.size()); }

  // The sprite of that name, or null.
  Sprite* GetSprite(std::string_view name) const;
  // Every sprite, in the order the atlas was built with.
  std::vector<Ref<Sprite>> GetSprites() const { return sprites_; }
  // Whether `sprite` is one of this atlas's sprites (the same object).
  bool CanBindTo(const Sprite* sprite) const noexcept;

 protected:
  void OnDeath() override;

 private:
  std::vector<Ref<Sprite>> sprites_;
  std::map<std::string, std::size_t, std::less<>> byName_;
};

}  // namespace engine
