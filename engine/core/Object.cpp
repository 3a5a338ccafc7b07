/*
 * Gives each object its id, holds its optional name, and carries out destruction and searches by
 * type. Destroy only queues the object with a due time, while DestroyImmediate runs DestroySelf on
 * the spot; both ignore null and dead objects. Searches walk the root trees of loaded scenes.
 */
#include "engine/core/Object.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Debug.h"
#include "engine/core/DestroyQueue.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManagerState.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {
std::atomic<int> nextInstanceId{1};
Object::DeadObjectHook deadHook = nullptr;
}  // namespace

void Object::SetDeadObjectHook(DeadObjectHook hook) noexcept { deadHook = hook; }

Object::DeadObjectHook Object::deadObjectHook() noexcept { return deadHook; }

TypeId Object::StaticTypeId() {
  static const TypeId id = TypeIds::Register("Object", kNoType);
  return id;
}

Object::Object() : instanceId_(nextInstanceId.fetch_add(1, std::memory_order_relaxed)) {}

Object::Object(std::string name) : Object() { setName(std::move(name)); }

const std::string& Object::name() const noexcept {
  static const std::string kEmpty;
  return name_ ? *name_ : kEmpty;
}

// An empty name frees the string, and name() then returns a shared empty one. An existing string
// is reused.
void Object::setName(std::string name) {
  if (name.empty()) {
    name_.reset();
  } else if (name_) {
    *name_ = std::move(name);
  } else {
    name_ = std::make_unique<std::string>(std::move(name));
  }
}

Object::~Object() = default;

void Object::MarkDead() {
  if (!alive_) return;
  // Cleared before OnDeath, so a teardown that comes back to this object returns at the check
  // above.
  alive_ = false;
  OnDeath();
}

void Object::Destroy(Object* object, float delay) {
  if (object == nullptr || !object->IsAlive()) return;
  if (object->Is<Transform>()) {
    Debug::LogError("Destroying the transform component is not permitted. Destroy the GameObject instead.");
    return;
  }
  // A negative or NaN delay counts as zero. At time 2.0 a delay of 0.5 gives 2.5.
  const double due = Time::timeAsDouble() + (delay > 0.0f ? static_cast<double>(delay) : 0.0);
  DestroyQueue::instance().Schedule(object, due);
}

void Object::DestroyImmediate(Object* object) {
  if (object == nullptr || !object->IsAlive()) return;
  object->DestroySelf();
}

void Object::FindObjectsByType(TypeId type, std::vector<Object*>& out, bool includeInactive, bool firstOnly) {
  // True for GameObject and its bases, so a search for Object returns both GameObjects and
  // components.
  const bool wantObjects = TypeIds::IsA(GameObject::StaticTypeId(), type);
  for (const auto& record : SceneManager::state().scenes) {
    if (!record->loaded) continue;
    for (std::size_t r = 0; r < record->roots.size(); ++r) {
      record->roots[r]->VisitTree(includeInactive, [&](GameObject& object) {
        // Tested once per GameObject, so one with several matches adds them all. With firstOnly,
        // out must start empty or nothing is searched.
        if (firstOnly && !out.empty()) return;
        if (wantObjects && TypeIds::IsA(object.GetTypeId(), type)) out.push_back(&object);
        for (int i = 0; i < object.componentCount(); ++i) {
          Component* component = object.GetComponentAt(i);
          if (!TypeIds::IsA(component->GetTypeId(), type)) continue;
          if (!includeInactive) {
            const Behaviour* behaviour = component->As<Behaviour>();
            if (behaviour != nullptr && !behaviour->enabled()) continue;
          }
          out.push_back(component);
        }
      });
      if (firstOnly && !out.empty()) return;
    }
  }
}

}  // namespace engine
