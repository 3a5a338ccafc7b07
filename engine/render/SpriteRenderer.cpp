/*
 * Keeps a sprite renderer listed in the registry from construction until death, works out its
 * local and world boxes, and swaps a late-bound sprite for the real one once an atlas arrives.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteAtlasRequests.h"
#include "engine/render/SpriteRendererRegistry.h"

namespace engine {

SpriteRenderer::SpriteRenderer() : registrySlot_(SpriteRendererRegistry::Add(this)) {}

SpriteRenderer::~SpriteRenderer() { Unregister(); }

// Runs from both OnDeath and the destructor. The -1 makes the second call do nothing; without it,
// that call could remove another renderer that had since moved into the slot.
void SpriteRenderer::Unregister() {
  if (registrySlot_ < 0) return;
  SpriteRendererRegistry::Remove(registrySlot_);
  registrySlot_ = -1;
}

void SpriteRenderer::setDrawMode(SpriteDrawMode mode) {
  // Only a size of exactly zero is replaced, so one set earlier survives; without a sprite it
  // stays zero.
  if (mode != SpriteDrawMode::Simple && size_ == Vector2::zero() && sprite_) {
    const Vector3 spriteSize = sprite_->bounds().size();
    size_ = Vector2(spriteSize.x, spriteSize.y);
  }
  drawMode_ = mode;
}

Bounds SpriteRenderer::localBounds() const {
  if (!sprite_) return Bounds();
  Bounds local = drawMode_ == SpriteDrawMode::Simple ? sprite_->bounds() : Sprite::BoundsFor(size_, sprite_->pivot());
  // The pivot is the origin, so mirroring about it negates the centre.
  Vector3 center = local.center();
  if (flipX_) center.x = -center.x;
  if (flipY_) center.y = -center.y;
  local.setCenter(center);
  return local;
}

Bounds SpriteRenderer::bounds() const {
  const Transform* t = transform();
  if (!sprite_ || t == nullptr) return EmptyBoundsAtPosition();
  return TransformBounds(localBounds(), t->localToWorldMatrix());
}

void SpriteRenderer::setSprite(Ref<Sprite> sprite) {
  sprite_ = std::move(sprite);
  if (sprite_ && sprite_->isLateBound()) RequestAtlas(sprite_);
}

void SpriteRenderer::RequestAtlas(const Ref<Sprite>& waiting) {
  Ref<SpriteRenderer> self(this);
  SpriteAtlasRequests::Request(waiting->atlasTag(), [self, waiting](Ref<SpriteAtlas> atlas) {
    // The answer may come much later. The captured references keep renderer and placeholder alive
    // until then, and comparing sprite_ with the placeholder stops a late answer from overwriting
    // a newer sprite.
    if (!self->IsAlive() || self->sprite_ != waiting || !atlas) return;
    if (Sprite* found = atlas->GetSprite(waiting->name())) self->setSprite(Ref<Sprite>(found));
  });
}

void SpriteRenderer::OnDeath() {
  sprite_ = nullptr;
  Unregister();
  Renderer::OnDeath();
}

}  // namespace engine
