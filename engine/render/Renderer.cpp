/*
 * Keeps a renderer's sorting position, material and property overrides, and computes world boxes.
 * Only the layer id is stored; name and value are looked up in SortingLayer on each read, so a
 * changed layer list takes effect without touching renderers. A material starts out shared and
 * becomes the renderer's own on the first material() call.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/render/SortingLayer.h"

namespace engine {

void Renderer::setSortingLayerID(int id) { sortingLayerID_ = SortingLayer::IsValid(id) ? id : 0; }

std::string Renderer::sortingLayerName() const {
  // A layer removed by the project after assignment reads as Default.
  std::string name = SortingLayer::IDToName(sortingLayerID_);
  return name.empty() ? SortingLayer::IDToName(0) : name;
}

void Renderer::setSortingLayerName(std::string_view name) { sortingLayerID_ = SortingLayer::NameToID(name); }

int Renderer::sortingLayerValue() const { return SortingLayer::GetLayerValueFromID(sortingLayerID_); }

void Renderer::setSortingOrder(int order) noexcept {
  // The clamp has to precede the narrowing cast: 40000 becomes 32767, where a bare cast would wrap
  // to -25536.
  sortingOrder_ = static_cast<std::int16_t>(std::clamp(order, kMinSortingOrder, kMaxSortingOrder));
}

void Renderer::setSharedMaterial(Ref<Material> material) {
  material_ = std::move(material);
  // Makes the next material() call clone again, so its edits stay off the newly assigned material.
  ownsMaterial_ = false;
}

Material* Renderer::material() {
  if (!ownsMaterial_) {
    material_ = material_ ? material_->Clone() : MakeRef<Material>();
    ownsMaterial_ = true;
  }
  return material_.get();
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock* block) {
  // HasPropertyBlock() only tests the pointer, so an empty block is stored as null.
  if (block == nullptr || block->isEmpty()) {
    properties_ = nullptr;
    return;
  }
  if (!properties_) properties_ = MakeRef<MaterialPropertyBlock>();
  properties_->CopyFrom(*block);
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out) const {
  out.Clear();
  if (properties_) out.CopyFrom(*properties_);
}

Bounds Renderer::bounds() const { return EmptyBoundsAtPosition(); }

Bounds Renderer::EmptyBoundsAtPosition() const {
  const Transform* t = transform();
  return Bounds(t != nullptr ? t->position() : Vector3::zero(), Vector3::zero());
}

Bounds Renderer::TransformBounds(const Bounds& local, const Matrix4x4& matrix) {
  const Vector3 lo = local.min();
  const Vector3 hi = local.max();
  Bounds out(matrix.MultiplyPoint3x4(lo), Vector3::zero());
  for (int corner = 1; corner < 8; ++corner) {
    // Bits 0, 1 and 2 choose hi for x, y and z: corner 5 (binary 101) is hi.x, lo.y, hi.z.
    const Vector3 p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
    out.Encapsulate(matrix.MultiplyPoint3x4(p));
  }
  return out;
}

void Renderer::OnDeath() {
  material_ = nullptr;
  properties_ = nullptr;
  Component::OnDeath();
}

}  // namespace engine
