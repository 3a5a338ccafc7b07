#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ObjectPool.h"
#include "engine/core/TypeIds.h"

namespace engine {

// Base of everything scripts and scenes can hold: an intrusive reference
// count, an instance id and a name. Destroying an object marks it dead and
// releases what it owns; the husk lives on while references remain and
// answers IsAlive() == false.
class Object {
 public:
  using Super = void;
  static TypeId StaticTypeId();
  virtual TypeId GetTypeId() const { return StaticTypeId(); }

  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  void Retain() const noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
  void Release() const noexcept {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  std::int32_t RefCount() const noexcept { return refs_.load(std::memory_order_relaxed); }

  int GetInstanceID() const noexcept { return instanceId_; }
  const std::string& name() const noexcept;
  void setName(std::string name);

  // Objects live in the object pool (see ObjectPool).
  static void* operator new(std::size_t size) { return ObjectPool::Allocate(size); }
  static void operator delete(void* memory, std::size_t size) noexcept { ObjectPool::Free(memory, size); }

  bool IsAlive() const noexcept { return alive_; }

  // Destroys `object` at the end of the frame (after LateUpdate and the
  // delayed calls), or once `delay` seconds of scaled time have passed.
  // GameObjects take their children along; a Transform cannot be destroyed
  // on its own. Destroying twice is harmless.
  static void Destroy(Object* object, float delay = 0.0f);
  // Destroys `object` now.
  static void DestroyImmediate(Object* object);

  // Called on every destroyed object just before the engine lets go of it at
  // the end of the frame; the reflection layer empties the object's
  // reference fields there, so destroyed objects that refer to each other
  // are freed too.
  using DeadObjectHook = void (*)(Object&);
  static void SetDeadObjectHook(DeadObjectHook hook) noexcept;
  static DeadObjectHook deadObjectHook() noexcept;

  // Components (and GameObjects) of loaded scenes, in hierarchy order.
  template <class T>
  static T* FindObjectOfType(bool includeInactive = false) {
    std::vector<Object*> found;
    FindObjectsByType(T::StaticTypeId(), found, includeInactive, true);
    return found.empty() ? nullptr : static_cast<T*>(found.front());
  }
  template <class T>
  static std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<Object*> found;
    FindObjectsByType(T::StaticTypeId(), found, includeInactive);
    std::vector<T*> out;
    out.reserve(found.size());
    for (Object* object : found) out.push_back(static_cast<T*>(object));
    return out;
  }
  static void FindObjectsByType(TypeId type, std::vector<Object*>& out,
                                bool includeInactive = false, bool firstOnly = false);

  template <class T>
  bool Is() const noexcept {
    return TypeIds::IsA(GetTypeId(), T::StaticTypeId());
  }
  template <class T>
  T* As() noexcept {
    return Is<T>() ? static_cast<T*>(this) : nullptr;
  }
  template <class T>
  const T* As() const noexcept {
    return Is<T>() ? static_cast<const T*>(this) : nullptr;
  }

 protected:
  Object();
  explicit Object(std::string name);

  // Marks the object dead exactly once and calls OnDeath so subclasses drop
  // what they own (children, components, references to other objects).
  void MarkDead();
  virtual void OnDeath() {}
  // What DestroyImmediate does; subclasses run their teardown hooks first.
  virtual void DestroySelf() { MarkDead(); }

 private:
  mutable std::atomic<std::int32_t> refs_{0};
  int instanceId_;
  bool alive_ = true;
  // Most objects keep the default name, so the text lives apart from the
  // object and the object stays small enough for the frame loop's walk.
  std::unique_ptr<std::string> name_;
};

// True when the object exists and has not been destroyed.
inline bool IsAlive(const Object* object) noexcept { return object != nullptr && object->IsAlive(); }

}  // namespace engine
