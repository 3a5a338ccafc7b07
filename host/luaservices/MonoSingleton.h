#pragma once

#include <cstddef>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeIds.h"
#include "host/luaservices/SingletonTypeName.h"

namespace Corvane {

// Component singleton. `Instance()` answers the stored instance, else the
// first enabled T of the loaded scenes, else a new object named after T that
// carries a new T and hangs under the kept-alive object "Boot".
//
//   class AddressablesManager : public Corvane::MonoSingleton<AddressablesManager> {
//     ENGINE_OBJECT(AddressablesManager, Corvane::MonoSingleton<AddressablesManager>)
//     ...
//   };
//
// A subclass that overrides Awake or OnDestroy calls the base version first.
template <class T>
class MonoSingleton : public engine::Behaviour {
 public:
  using Super = engine::Behaviour;
  // Its own run-time type per T, named "MonoSingleton_" + SingletonTypeName<T>().
  static engine::TypeId StaticTypeId() {
    static const engine::TypeId id =
        engine::TypeIds::Register("MonoSingleton_" + SingletonTypeName<T>(), engine::Behaviour::StaticTypeId());
    return id;
  }
  engine::TypeId GetTypeId() const override { return StaticTypeId(); }

  static constexpr const char* kBootName = "Boot";

  static T* Instance() {
    if (mInstance.IsAlive()) return mInstance.get();
    mInstance = engine::Object::FindObjectOfType<T>();
    if (!mInstance) CreateUnderBoot();
    return mInstance.get();
  }
  // The stored instance without creating one.
  static T* instanceOrNull() { return mInstance.IsAlive() ? mInstance.get() : nullptr; }

  // Does nothing: calling it through Instance() is what brings the singleton up.
  void Startup() {}

  // Dispose(), forget the instance, destroy the scene object (end of frame).
  // The parameter only keeps it apart from the engine's own teardown hook of
  // the same name; call it without arguments.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
  void DestroySelf(std::nullptr_t = nullptr) {
    Dispose();
    if (mInstance.get() == this) mInstance = nullptr;
    engine::Object::Destroy(gameObject());
  }
#pragma GCC diagnostic pop

  virtual void Init() {}
  virtual void Dispose() {}

  void Awake() override {
    if (!mInstance.IsAlive()) mInstance = static_cast<T*>(this);
    engine::GameObject* object = gameObject();
    if (object->scene() != engine::SceneManager::dontDestroyOnLoadScene())
      engine::SceneManager::DontDestroyOnLoad(object);
    Init();
  }
  void OnDestroy() override {
    if (mInstance.get() == this) mInstance = nullptr;
  }

 protected:
  MonoSingleton() = default;

 private:
  // "Boot" is found by name (active objects of loaded scenes, the kept-alive
  // scene included) or made once and kept alive.
  static engine::GameObject* Boot() {
    engine::GameObject* boot = engine::GameObject::Find(kBootName);
    if (boot != nullptr) return boot;
    boot = engine::GameObject::Create(kBootName);
    engine::SceneManager::DontDestroyOnLoad(boot);
    return boot;
  }
  static void CreateUnderBoot() {
    engine::GameObject* boot = Boot();
    engine::GameObject* object =
        engine::GameObject::Create(std::string(engine::TypeIds::NameOf(T::StaticTypeId())));
    object->transform()->SetParent(boot->transform());
    // Awake runs inside AddComponent and stores the new component.
    T* created = object->template AddComponent<T>();
    if (!mInstance.IsAlive()) mInstance = created;
  }

  // A reference, so a destroyed instance reads as dead rather than as freed
  // memory; OnDestroy also clears it.
  inline static engine::Ref<T> mInstance;
};

}  // namespace Corvane
