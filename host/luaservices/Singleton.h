#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeIds.h"
#include "host/luaservices/SingletonTypeName.h"

namespace Corvane {

// Scene singleton of the world kit. `Instance()` answers the stored
// instance, else one found in the loaded scenes, else a new scene object
// named after T that carries T. A type whose instance only ever comes from a
// stored template (the map root) declares
//
//   static constexpr bool kCreatedFromTemplate = true;
//
// and is then never created on demand: `Instance()` answers nullptr.
//
// A second instance destroys itself (with its scene object) on creation and
// logs "There is already a Singleton Instance.". A subclass that overrides
// Awake or OnDestroy calls the base version first.
template <class T>
class Singleton : public engine::Behaviour {
 public:
  using Super = engine::Behaviour;
  // Its own run-time type per T, named "Singleton_" + SingletonTypeName<T>().
  static engine::TypeId StaticTypeId() {
    static const engine::TypeId id =
        engine::TypeIds::Register("Singleton_" + SingletonTypeName<T>(), engine::Behaviour::StaticTypeId());
    return id;
  }
  engine::TypeId GetTypeId() const override { return StaticTypeId(); }

  static constexpr bool kCreatedFromTemplate = false;

  static T* Instance() {
    if (instance_.IsAlive()) return instance_.get();
    instance_ = nullptr;
    if (T* found = engine::Object::FindObjectOfType<T>()) {
      setInstance(found);
    } else if constexpr (!T::kCreatedFromTemplate) {
      engine::GameObject* object =
          engine::GameObject::Create(std::string(engine::TypeIds::NameOf(T::StaticTypeId())));
      // Awake stores it; the assignment covers objects of scenes not yet live.
      setInstance(object->template AddComponent<T>());
    }
    return instance_.get();
  }
  // The stored instance without looking or creating.
  static T* instance() { return instance_.IsAlive() ? instance_.get() : nullptr; }
  // Ignored for nullptr and for the current instance; a different value while
  // an instance exists is destroyed at once with its scene object.
  static void setInstance(T* value) {
    if (value == nullptr || value == instance_.get()) return;
    if (instance_.IsAlive()) {
      engine::Object::DestroyImmediate(value->gameObject());
      engine::Debug::LogError("There is already a Singleton Instance.");
      return;
    }
    instance_ = value;
  }

  void Awake() override { setInstance(static_cast<T*>(this)); }
  void OnDestroy() override {
    if (instance_.get() == this) instance_ = nullptr;
  }

 protected:
  Singleton() = default;

 private:
  // A reference, so a destroyed instance reads as dead rather than as freed
  // memory; OnDestroy also clears it.
  inline static engine::Ref<T> instance_;
};

}  // namespace Corvane
