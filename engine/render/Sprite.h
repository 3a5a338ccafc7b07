#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"
#include "engine/render/Texture2D.h"

namespace engine {

// A rectangle of a texture placed in the world: rect in texels (origin at
// the texture's bottom-left), pivot normalised to the rect ((0, 0) its
// bottom-left, (0.5, 0.5) its centre), pixelsPerUnit texels per world unit.
// A sprite is immutable once created; renderers share it.
class Sprite : public Object {
  ENGINE_OBJECT(Sprite, Object)

 public:
  static constexpr float kDefaultPixelsPerUnit = 100.0f;

  Sprite() = default;

  // Null (with an error line) without a texture, with a rect that is empty
  // or reaches outside the texture, or with pixelsPerUnit <= 0.
  // border: left, bottom, right, top in texels (nine-slice insets).
  static Ref<Sprite> Create(Ref<Texture2D> texture, const Rect& rect, const Vector2& pivot,
                            float pixelsPerUnit = kDefaultPixelsPerUnit, const Vector4& border = Vector4::zero());

  // A sprite waiting for its atlas: no texture, named `spriteName`. A renderer
  // given one asks for the atlas by tag (SpriteAtlasRequests) and shows the
  // atlas's sprite of that name once the atlas arrives.
  static Ref<Sprite> CreateLateBound(std::string atlasTag, std::string spriteName);
  bool isLateBound() const noexcept { return !atlasTag_.empty(); }
  const std::string& atlasTag() const noexcept { return atlasTag_; }

  Texture2D* texture() const noexcept { return texture_.get(); }
  const Rect& rect() const noexcept { return rect_; }
  // Where the texels sit in the texture; the rect until atlases pack sprites.
  const Rect& textureRect() const noexcept { return rect_; }
  const Vector2& pivot() const noexcept { return pivot_; }
  // The pivot in texels from the rect's bottom-left corner.
  Vector2 pivotPixels() const noexcept { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }
  float pixelsPerUnit() const noexcept { return pixelsPerUnit_; }
  const Vector4& border() const noexcept { return border_; }
  bool packed() const noexcept { return packed_; }
  // Marks a sprite that belongs to a sprite atlas (atlases do not repack:
  // the texture rect stays the rect).
  void MarkPacked() noexcept { packed_ = true; }

  // Local bounds in world units with the pivot at the origin; flat (z size 0).
  Bounds bounds() const noexcept;
  // The same for any size in units (sliced and tiled draw modes).
  static Bounds BoundsFor(const Vector2& size, const Vector2& pivot) noexcept;

 private:
  Ref<Texture2D> texture_;
  Rect rect_;
  Vector2 pivot_{0.5f, 0.5f};
  float pixelsPerUnit_ = kDefaultPixelsPerUnit;
  Vector4 border_;
  std::string atlasTag_;
  bool packed_ = false;
};

}  // namespace engine
