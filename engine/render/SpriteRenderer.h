#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

// How a sprite renderer treats sprite masks.
enum class SpriteMaskInteraction { None = 0, VisibleInsideMask = 1, VisibleOutsideMask = 2 };

// Simple draws the sprite at its own size; Sliced and Tiled fill `size`.
enum class SpriteDrawMode { Simple = 0, Sliced = 1, Tiled = 2 };

// Draws one sprite in the object's plane, tinted by `color`.
class SpriteRenderer : public Renderer {
  ENGINE_OBJECT(SpriteRenderer, Renderer)

 public:
  SpriteRenderer();
  ~SpriteRenderer() override;

  Sprite* sprite() const noexcept { return sprite_.get(); }
  // A late-bound sprite (Sprite::CreateLateBound) raises an atlas request;
  // the answer replaces it with the atlas's sprite of its name, unless the
  // renderer was given another sprite or destroyed meanwhile.
  void setSprite(Ref<Sprite> sprite);
  const Color& color() const noexcept { return color_; }
  void setColor(const Color& color) noexcept { color_ = color; }
  bool flipX() const noexcept { return flipX_; }
  void setFlipX(bool flip) noexcept { flipX_ = flip; }
  bool flipY() const noexcept { return flipY_; }
  void setFlipY(bool flip) noexcept { flipY_ = flip; }
  SpriteMaskInteraction maskInteraction() const noexcept { return maskInteraction_; }
  void setMaskInteraction(SpriteMaskInteraction interaction) noexcept { maskInteraction_ = interaction; }

  SpriteDrawMode drawMode() const noexcept { return drawMode_; }
  // Leaving Simple with no size yet starts from the sprite's own size.
  void setDrawMode(SpriteDrawMode mode);
  // In world units; used by Sliced and Tiled.
  const Vector2& size() const noexcept { return size_; }
  void setSize(const Vector2& size) noexcept { size_ = size; }

  // The sprite's box around the pivot (drawMode's size outside Simple),
  // mirrored about the pivot by the flips; empty without a sprite.
  Bounds localBounds() const;
  // localBounds through the object's world matrix; an empty box at the
  // object's position without a sprite.
  Bounds bounds() const override;

  // Position in SpriteRendererRegistry::all(); -1 once destroyed.
  int registrySlot() const noexcept { return registrySlot_; }
  void SetRegistrySlot(int slot) noexcept { registrySlot_ = slot; }

 protected:
  void OnDeath() override;

 private:
  void RequestAtlas(const Ref<Sprite>& waiting);
  void Unregister();

  Ref<Sprite> sprite_;
  Color color_ = Color::white();
  Vector2 size_;
  SpriteMaskInteraction maskInteraction_ = SpriteMaskInteraction::None;
  SpriteDrawMode drawMode_ = SpriteDrawMode::Simple;
  int registrySlot_ = -1;
  bool flipX_ = false;
  bool flipY_ = false;
};

}  // namespace engine
