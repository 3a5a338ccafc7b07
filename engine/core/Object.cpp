#include "engine/core/Object.h"

namespace engine {
namespace {
std::atomic<int> nextInstanceId{1};
}

TypeId Object::StaticTypeId() {
  static const TypeId id = TypeIds::Register("Object", kNoType);
  return id;
}

Object::Object() : instanceId_(nextInstanceId.fetch_add(1, std::memory_order_relaxed)) {}

Object::Object(std::string name) : Object() { name_ = std::move(name); }

Object::~Object() = default;

void Object::MarkDead() {
  if (!alive_) return;
  alive_ = false;
  OnDeath();
}

}  // namespace engine
