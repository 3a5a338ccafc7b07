#pragma once

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

// Masks sprite renderers by the shape of a sprite: texels with alpha above
// alphaCutoff count as inside. With a custom range it acts only on
// renderers sorted above (backSortingLayer, backSortingOrder) and up to
// (frontSortingLayer, frontSortingOrder), compared by layer value first.
class SpriteMask : public Renderer {
  ENGINE_OBJECT(SpriteMask, Renderer)

 public:
  SpriteMask() = default;

  Sprite* sprite() const noexcept { return sprite_.get(); }
  void setSprite(Ref<Sprite> sprite) { sprite_ = std::move(sprite); }
  // 0..1 (clamped).
  float alphaCutoff() const noexcept { return alphaCutoff_; }
  void setAlphaCutoff(float cutoff) noexcept;

  bool isCustomRangeActive() const noexcept { return customRange_; }
  void setIsCustomRangeActive(bool active) noexcept { customRange_ = active; }
  int frontSortingLayerID() const noexcept { return frontLayerID_; }
  void setFrontSortingLayerID(int id);
  // Orders are clamped to the renderer order range (-32768..32767).
  int frontSortingOrder() const noexcept { return frontOrder_; }
  void setFrontSortingOrder(int order) noexcept;
  int backSortingLayerID() const noexcept { return backLayerID_; }
  void setBackSortingLayerID(int id);
  int backSortingOrder() const noexcept { return backOrder_; }
  void setBackSortingOrder(int order) noexcept;

  // Whether a renderer at this layer and order falls in the mask's range
  // (always, without a custom range).
  bool Affects(int sortingLayerID, int sortingOrder) const;
  bool Affects(const Renderer& renderer) const {
    return Affects(renderer.sortingLayerID(), renderer.sortingOrder());
  }

  // The sprite's box through the object's world matrix.
  Bounds bounds() const override;

 protected:
  void OnDeath() override;

 private:
  Ref<Sprite> sprite_;
  float alphaCutoff_ = 0.2f;
  int frontLayerID_ = 0;
  int frontOrder_ = 0;
  int backLayerID_ = 0;
  int backOrder_ = 0;
  bool customRange_ = false;
};

}  // namespace engine
