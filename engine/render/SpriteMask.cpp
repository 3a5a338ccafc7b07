/*
 * Keeps a mask's settings in range, decides which sorting positions it acts on, and gives its
 * world box. The setters correct their input, so Affects can use the stored values as they are. It
 * looks up layer values from the ids on each call and compares value and order as a pair.
 */
#include "engine/render/SpriteMask.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/SortingLayer.h"

namespace engine {
namespace {

int ClampOrder(int order) { return std::clamp(order, Renderer::kMinSortingOrder, Renderer::kMaxSortingOrder); }

int KnownLayer(int id) { return SortingLayer::IsValid(id) ? id : 0; }

// Layer value first, then order.
bool Above(int layerValueA, int orderA, int layerValueB, int orderB) {
  return layerValueA != layerValueB ? layerValueA > layerValueB : orderA > orderB;
}

}  // namespace

void SpriteMask::setAlphaCutoff(float cutoff) noexcept {
  // std::clamp would hand NaN back unchanged, so NaN becomes 0 first.
  alphaCutoff_ = std::isnan(cutoff) ? 0.0f : std::clamp(cutoff, 0.0f, 1.0f);
}

void SpriteMask::setFrontSortingLayerID(int id) { frontLayerID_ = KnownLayer(id); }
void SpriteMask::setFrontSortingOrder(int order) noexcept { frontOrder_ = ClampOrder(order); }
void SpriteMask::setBackSortingLayerID(int id) { backLayerID_ = KnownLayer(id); }
void SpriteMask::setBackSortingOrder(int order) noexcept { backOrder_ = ClampOrder(order); }

bool SpriteMask::Affects(int sortingLayerID, int sortingOrder) const {
  if (!customRange_) return true;
  const int value = SortingLayer::GetLayerValueFromID(sortingLayerID);
  const int back = SortingLayer::GetLayerValueFromID(backLayerID_);
  const int front = SortingLayer::GetLayerValueFromID(frontLayerID_);
  // The back end is excluded and the front included. With both on one layer and orders 5 and 10,
  // order 5 is out and 6 to 10 are in; equal ends let nothing through.
  return Above(value, sortingOrder, back, backOrder_) && !Above(value, sortingOrder, front, frontOrder_);
}

Bounds SpriteMask::bounds() const {
  const Transform* t = transform();
  if (!sprite_ || t == nullptr) return EmptyBoundsAtPosition();
  return TransformBounds(sprite_->bounds(), t->localToWorldMatrix());
}

void SpriteMask::OnDeath() {
  sprite_ = nullptr;
  Renderer::OnDeath();
}

}  // namespace engine
