#include "engine/core/TransformListener.h"

#include "engine/core/Transform.h"

namespace engine {

TransformListener::~TransformListener() { link_.Unlink(); }

void TransformListener::Listen(Transform* transform) {
  link_.Unlink();
  transform_ = transform;
  pending_ = false;
  if (transform == nullptr) return;
  transform->listeners_.PushBack(link_);
  transform->EnsureWorld();
}

void TransformListener::AcknowledgeNotice() {
  if (!pending_) return;
  pending_ = false;
  // Up to date again, so the next change reaches this listener.
  if (transform_ != nullptr) transform_->EnsureWorld();
}

}  // namespace engine
