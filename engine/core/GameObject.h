#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/HideFlags.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

namespace engine {

class Transform;

// An object in a scene: a name, an active flag, a layer, a tag and its
// components, the first of which is always its Transform.
//
// Ownership: a scene owns its root objects, a parent owns its children, an
// object owns its components. Parents and components are pointed at raw.
//
// Construction: Create puts the object straight into a scene (the active
// one by default); if that scene is loaded, the object is live and hooks run
// as components are added. CreateDetached makes an object in no scene: build
// a whole tree of those (children with SetParent, components with
// AddComponent, active flags, sibling order) with no hooks firing, then
// release it with SceneManager::Adopt(root, scene) or by parenting the root
// under an object of a loaded scene: the whole tree then gets Awake and
// OnEnable in hierarchy order. The caller's Ref keeps a detached tree alive.
class GameObject : public Object {
  ENGINE_OBJECT(GameObject, Object)

 public:
  static constexpr const char* kDefaultName = "New Game Object";

  // A new object in the active scene, owned by the scene.
  static GameObject* Create(std::string name = kDefaultName);
  // A new object in `scene` (the active scene if `scene` is invalid).
  static GameObject* Create(std::string name, Scene scene);
  // A new object in no scene; no hooks run until it is adopted.
  static Ref<GameObject> CreateDetached(std::string name = kDefaultName);

  ~GameObject() override;

  Transform* transform() const noexcept { return transform_; }
  // The scene it belongs to (invalid for detached and destroyed objects).
  Scene scene() const;
  bool isDetached() const noexcept { return sceneHandle_ == 0; }
  // In a loaded scene: lifecycle hooks run.
  bool isLive() const;

  bool activeSelf() const noexcept { return activeSelf_; }
  bool activeInHierarchy() const noexcept { return activeInHierarchy_; }
  void SetActive(bool active);

  int layer() const noexcept { return layer_; }
  // 0..31; other values are refused with an error.
  void setLayer(int layer);
  const std::string& tag() const;
  // Unknown tags log an error and keep the old tag.
  void setTag(std::string_view tag);
  bool CompareTag(std::string_view tag) const;
  HideFlags hideFlags() const noexcept { return hideFlags_; }
  void setHideFlags(HideFlags flags) { hideFlags_ = flags; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component");
    return static_cast<T*>(AddComponent(Ref<Component>(new T(std::forward<Args>(args)...))));
  }
  // Attaches an already constructed component (made by a factory). Refused
  // (nullptr, error) for components already attached, a second Transform, or
  // a destroyed object. Hooks run as for any added component.
  Component* AddComponent(Ref<Component> component);

  template <class T>
  T* GetComponent() const {
    return static_cast<T*>(GetComponent(T::StaticTypeId()));
  }
  Component* GetComponent(TypeId type) const;
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_)
      if (c->template Is<T>()) out.push_back(static_cast<T*>(c.get()));
  }
  void GetComponents(TypeId type, std::vector<Component*>& out) const;
  int componentCount() const noexcept { return static_cast<int>(components_.size()); }
  Component* GetComponentAt(int index) const;
  int GetComponentIndex(const Component* component) const;

  // Searches this object and its descendants depth first (inactive ones
  // only with includeInactive).
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    return static_cast<T*>(GetComponentInChildren(T::StaticTypeId(), includeInactive));
  }
  Component* GetComponentInChildren(TypeId type, bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    VisitTree(includeInactive, [&out](GameObject& object) { object.GetComponents(out); });
  }
  // Searches this object and its ancestors.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    return static_cast<T*>(GetComponentInParent(T::StaticTypeId(), includeInactive));
  }
  Component* GetComponentInParent(TypeId type, bool includeInactive = false) const;

  // Calls `visit(GameObject&)` for this object and its descendants in
  // hierarchy order; inactive subtrees are skipped unless includeInactive.
  template <class F>
  void VisitTree(bool includeInactive, F&& visit) const {
    VisitTreeImpl(includeInactive, &VisitThunk<std::remove_reference_t<F>>, &visit);
  }

  // Active objects of loaded scenes by name; "a/b/c" walks a path from an
  // object named "a" ("/a/b" from a root).
  static GameObject* Find(std::string_view name);
  static GameObject* FindWithTag(std::string_view tag);
  static void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

 protected:
  explicit GameObject(std::string name);
  void OnDeath() override;
  // Destroys the object and its children: OnDisable, then OnDestroy through
  // the tree, then it leaves its parent or scene and turns into a husk.
  void DestroySelf() override;

 private:
  friend class Component;
  friend class Behaviour;
  friend class Transform;
  friend class SceneManager;
  friend class Runtime;

  template <class F>
  static void VisitThunk(GameObject& object, void* context) {
    (*static_cast<F*>(context))(object);
  }
  void VisitTreeImpl(bool includeInactive, void (*visit)(GameObject&, void*), void* context) const;

  // Recomputes activeInHierarchy for this subtree and brings every
  // behaviour's hooks in line (hierarchy order).
  void RefreshHierarchy();
  void SetSceneHandle(int handle);
  void RemoveComponent(Component* component);
  void NotifyParentChanged();
  void NotifyChildrenChanged();

  std::vector<Ref<Component>> components_;
  Transform* transform_ = nullptr;
  int sceneHandle_ = 0;
  HideFlags hideFlags_ = HideFlags::None;
  std::uint16_t tagIndex_ = 0;
  std::uint8_t layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;
};

// Component forwarding helpers (declared in Component.h).
template <class T>
T* Component::GetComponent() const {
  return gameObject_ != nullptr ? gameObject_->GetComponent<T>() : nullptr;
}
template <class T>
void Component::GetComponents(std::vector<T*>& out) const {
  if (gameObject_ != nullptr) gameObject_->GetComponents(out);
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_ != nullptr ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return gameObject_ != nullptr ? gameObject_->GetComponentInParent<T>(includeInactive) : nullptr;
}

}  // namespace engine
