/*
 * Forwards a component's lookups to its game object, answering null, false or the name of tag 0
 * when it has none.
 */
#include "engine/core/Component.h"

#include <atomic>

#include "engine/core/GameObject.h"
#include "engine/core/TagManager.h"

namespace engine {
namespace {
std::atomic<std::uint64_t> nextCreationOrder{1};
}

// Relaxed ordering is enough, as fetch_add still gives each component a unique number and
// publishes no other data.
Component::Component() : creationOrder_(nextCreationOrder.fetch_add(1, std::memory_order_relaxed)) {}

Transform* Component::transform() const noexcept {
  return gameObject_ != nullptr ? gameObject_->transform() : nullptr;
}

Component* Component::GetComponent(TypeId type) const {
  return gameObject_ != nullptr ? gameObject_->GetComponent(type) : nullptr;
}

const std::string& Component::tag() const {
  return gameObject_ != nullptr ? gameObject_->tag() : TagManager::NameOf(0);
}

bool Component::CompareTag(std::string_view tag) const {
  return gameObject_ != nullptr && gameObject_->CompareTag(tag);
}

void Component::OnDeath() { gameObject_ = nullptr; }

void Component::DestroySelf() {
  if (!IsAlive()) return;
  if (gameObject_ != nullptr) {
    // Removal comes before MarkDead, so the component is not yet marked dead when its object lets
    // go of it.
    gameObject_->RemoveComponent(this);  // the graveyard keeps our memory to the end of the frame
  }
  MarkDead();
}

}  // namespace engine
