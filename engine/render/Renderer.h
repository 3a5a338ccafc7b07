#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"

namespace engine {

// Base of everything drawn: enabled flag, sorting layer and order, material,
// world bounds. Drawing goes by ascending layer value, then sortingOrder.
class Renderer : public Component {
  ENGINE_OBJECT(Renderer, Component)

 public:
  static constexpr int kMinSortingOrder = -32768;
  static constexpr int kMaxSortingOrder = 32767;

  Renderer() = default;

  bool enabled() const noexcept { return enabled_; }
  void setEnabled(bool enabled) noexcept { enabled_ = enabled; }
  // Set by cameras when the renderer was inside a view in the last frame.
  bool isVisible() const noexcept { return visible_; }
  void SetVisible(bool visible) noexcept { visible_ = visible; }

  int sortingLayerID() const noexcept { return sortingLayerID_; }
  // An id the project does not know puts the renderer on Default (id 0).
  void setSortingLayerID(int id);
  std::string sortingLayerName() const;
  // An unknown name puts the renderer on Default.
  void setSortingLayerName(std::string_view name);
  // The layer's drawing position (SortingLayer value).
  int sortingLayerValue() const;

  // Stored as a 16-bit order: values outside -32768..32767 are clamped.
  int sortingOrder() const noexcept { return sortingOrder_; }
  void setSortingOrder(int order) noexcept;

  // The material as assigned (shared with other renderers).
  Material* sharedMaterial() const noexcept { return material_.get(); }
  void setSharedMaterial(Ref<Material> material);
  // This renderer's own material: the first call replaces a shared one with
  // a copy (or makes a new one), so changes stay on this renderer.
  Material* material();

  // Copies the block's values onto this renderer (drawn over the
  // material's); an empty block or null clears them.
  void SetPropertyBlock(const MaterialPropertyBlock* block);
  // Copies this renderer's values into `out` (cleared first).
  void GetPropertyBlock(MaterialPropertyBlock& out) const;
  bool HasPropertyBlock() const noexcept { return properties_ != nullptr; }
  // The renderer's own copy; null when it has none.
  const MaterialPropertyBlock* propertyBlock() const noexcept { return properties_.get(); }

  // World-space axis-aligned box; the base answers an empty box at the
  // object's position.
  virtual Bounds bounds() const;

  // The box around `local`'s eight corners after `matrix`.
  static Bounds TransformBounds(const Bounds& local, const Matrix4x4& matrix);

 protected:
  void OnDeath() override;
  // An empty box at the object's world position (the origin when detached from one).
  Bounds EmptyBoundsAtPosition() const;

 private:
  Ref<Material> material_;
  Ref<MaterialPropertyBlock> properties_;
  int sortingLayerID_ = 0;
  std::int16_t sortingOrder_ = 0;
  bool enabled_ = true;
  bool visible_ = false;
  bool ownsMaterial_ = false;
};

}  // namespace engine
