#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class GameObject;
class Transform;

// Something attached to a GameObject. The object owns its components; a
// component points back at its object without owning it. Once the object or
// the component is destroyed, gameObject() answers nullptr.
class Component : public Object {
  ENGINE_OBJECT(Component, Object)

 public:
  GameObject* gameObject() const noexcept { return gameObject_; }
  Transform* transform() const noexcept;

  template <class T>
  T* GetComponent() const;
  Component* GetComponent(TypeId type) const;
  template <class T>
  void GetComponents(std::vector<T*>& out) const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  // Order of construction, used to keep frame phases deterministic.
  std::uint64_t creationOrder() const noexcept { return creationOrder_; }

 protected:
  Component();
  void OnDeath() override;
  // Runs the component's teardown hooks before it is marked dead (Behaviour:
  // OnDisable, OnDestroy). Transforms refuse to be destroyed on their own.
  void DestroySelf() override;

 private:
  friend class GameObject;
  GameObject* gameObject_ = nullptr;
  std::uint64_t creationOrder_;
};

}  // namespace engine

#include "engine/core/GameObject.h"
