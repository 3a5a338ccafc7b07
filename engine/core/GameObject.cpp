/*
 * Builds scene objects, attaches and finds their components, and takes whole trees apart. Scene
 * membership is an integer handle looked up through SceneManager, while the tree itself lives in
 * the Transforms, so walks go from a GameObject to its Transform's children and back to their
 * objects. A change of active state first rewrites flags, then refreshes behaviours. Destruction
 * marks the tree, runs the hooks, unlinks the top object, and lets MarkDead strip it through
 * OnDeath, which hands the pieces to DestroyQueue. Loops that run hooks go by index, because a
 * hook can alter the lists under them.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Debug.h"
#include "engine/core/DestroyQueue.h"
#include "engine/core/SceneManagerState.h"
#include "engine/core/TagManager.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

void LogUndefinedTag(std::string_view tag) {
  Debug::LogError("Tag: " + std::string(tag) + " is not defined.");
}

// The Transform counts as one component, so a bare object has a count of 1 and has no behaviour to
// notify.
bool HasBehaviours(const GameObject& object) { return object.componentCount() > 1; }

}  // namespace

// The Transform is wired by hand because AddComponent refuses one. components_ holds the owning
// Ref and transform_ is a raw alias to the same object, so OnDeath has to clear both.
GameObject::GameObject(std::string name) : Object(std::move(name)) {
  Ref<Transform> transform(new Transform());
  transform->gameObject_ = this;
  transform_ = transform.get();
  components_.push_back(std::move(transform));
}

// Handles objects released without DestroySelf, such as a dropped detached tree; it does nothing
// if the object is already dead. The call belongs here because in the base destructor virtual
// dispatch would no longer reach GameObject::OnDeath.
GameObject::~GameObject() { MarkDead(); }

GameObject* GameObject::Create(std::string name) { return Create(std::move(name), Scene()); }

GameObject* GameObject::Create(std::string name, Scene scene) {
  SceneManager::Record* record = scene.IsValid() ? SceneManager::Find(scene.handle()) : nullptr;
  // An invalid scene and a handle that no longer resolves both fall back to the active scene.
  if (record == nullptr) record = &SceneManager::ActiveRecord();
  Ref<GameObject> object(new GameObject(std::move(name)));
  object->sceneHandle_ = record->handle;
  // The local Ref ends at return, so the scene's hold taken here is what keeps the returned raw
  // pointer valid.
  SceneManager::AddRoot(*record, object.get());
  return object.get();
}

Ref<GameObject> GameObject::CreateDetached(std::string name) { return Ref<GameObject>(new GameObject(std::move(name))); }

Scene GameObject::scene() const { return sceneHandle_ != 0 ? Scene(sceneHandle_) : Scene(); }

bool GameObject::isLive() const { return sceneHandle_ != 0 && SceneManager::FindLoaded(sceneHandle_) != nullptr; }

void GameObject::SetActive(bool active) {
  if (!IsAlive() || activeSelf_ == active) return;
  // Only the object's own flag changes here. Under an inactive parent, setting it to true still
  // leaves activeInHierarchy_ false after the refresh.
  activeSelf_ = active;
  RefreshHierarchy();
}

void GameObject::setLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Debug::LogError("A game object can only be in one layer. The layer needs to be in the range [0...31]");
    return;
  }
  layer_ = static_cast<std::uint8_t>(layer);
}

const std::string& GameObject::tag() const { return TagManager::NameOf(tagIndex_); }

void GameObject::setTag(std::string_view tag) {
  const int index = TagManager::IndexOf(tag);
  if (index < 0) {
    LogUndefinedTag(tag);
    return;
  }
  tagIndex_ = static_cast<std::uint16_t>(index);
}

bool GameObject::CompareTag(std::string_view tag) const {
  const int index = TagManager::IndexOf(tag);
  if (index < 0) {
    LogUndefinedTag(tag);
    return false;
  }
  return index == tagIndex_;
}

Component* GameObject::AddComponent(Ref<Component> component) {
  // destroying_ is tested as well as IsAlive because OnDisable and OnDestroy hooks run while the
  // object is still alive, and a component added then would miss part of the teardown.
  if (!IsAlive() || destroying_) {
    Debug::LogError("AddComponent: the game object '" + name() + "' has been destroyed");
    return nullptr;
  }
  if (!component || !component->IsAlive() || component->gameObject_ != nullptr) {
    Debug::LogError("AddComponent: the component is missing, destroyed or already attached");
    return nullptr;
  }
  if (component->Is<Transform>()) {
    Debug::LogError("AddComponent: '" + name() + "' already has a Transform");
    return nullptr;
  }
  Component* added = component.get();
  // The back pointer and the list entry come before RefreshLifecycle, so hooks it fires can
  // already reach the object and its other components.
  added->gameObject_ = this;
  components_.push_back(std::move(component));
  if (Behaviour* behaviour = added->As<Behaviour>()) behaviour->RefreshLifecycle();
  return added;
}

Component* GameObject::GetComponent(TypeId type) const {
  for (const auto& component : components_) {
    if (TypeIds::IsA(component->GetTypeId(), type)) return component.get();
  }
  return nullptr;
}

void GameObject::GetComponents(TypeId type, std::vector<Component*>& out) const {
  for (const auto& component : components_) {
    if (TypeIds::IsA(component->GetTypeId(), type)) out.push_back(component.get());
  }
}

Component* GameObject::GetComponentAt(int index) const {
  if (index < 0 || index >= componentCount()) return nullptr;
  return components_[static_cast<std::size_t>(index)].get();
}

int GameObject::GetComponentIndex(const Component* component) const {
  for (std::size_t i = 0; i < components_.size(); ++i) {
    if (components_[i].get() == component) return static_cast<int>(i);
  }
  return -1;
}

Component* GameObject::GetComponentInChildren(TypeId type, bool includeInactive) const {
  // An inactive object ends the search of its whole branch, since its descendants cannot be active
  // in the hierarchy either.
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (Component* own = GetComponent(type)) return own;
  if (transform_ == nullptr) return nullptr;
  for (Transform* child : transform_->children_) {
    if (Component* found = child->gameObject()->GetComponentInChildren(type, includeInactive)) return found;
  }
  return nullptr;
}

Component* GameObject::GetComponentInParent(TypeId type, bool includeInactive) const {
  for (const GameObject* object = this; object != nullptr;) {
    // An inactive object is skipped but the climb goes on, because an ancestor above it can still
    // be active.
    if (includeInactive || object->activeInHierarchy_) {
      if (Component* found = object->GetComponent(type)) return found;
    }
    const Transform* parent = object->transform_ != nullptr ? object->transform_->parent_ : nullptr;
    object = parent != nullptr ? parent->gameObject() : nullptr;
  }
  return nullptr;
}

void GameObject::VisitTreeImpl(bool includeInactive, void (*visit)(GameObject&, void*), void* context) const {
  if (!includeInactive && !activeInHierarchy_) return;
  GameObject& self = const_cast<GameObject&>(*this);
  visit(self, context);
  if (transform_ == nullptr) return;
  // By index: a visit may re-parent.
  for (std::size_t i = 0; transform_ != nullptr && i < transform_->children_.size(); ++i) {
    transform_->children_[i]->gameObject()->VisitTreeImpl(includeInactive, visit, context);
  }
}

void GameObject::RefreshHierarchy() {
  if (!IsAlive()) return;
  // First every activeInHierarchy flag of the subtree, so hooks see the
  // final state; then the hooks, in hierarchy order.
  const Transform* parent = transform_->parent_;
  const bool parentActive = parent == nullptr || parent->gameObject()->activeInHierarchy_;
  struct Flags {
    static void Update(GameObject& object, bool parentActive) {
      // With activeSelf_ true and an inactive parent this gives false, and that false is passed
      // down, so one inactive ancestor switches off the whole subtree.
      object.activeInHierarchy_ = object.activeSelf_ && parentActive;
      for (Transform* child : object.transform_->children_) Update(*child->gameObject(), object.activeInHierarchy_);
    }
    static void Hooks(GameObject& object) {
      // An earlier hook in this pass may have destroyed the object, so it is checked again before
      // its behaviours are touched.
      if (!object.IsAlive() || object.destroying_) return;
      for (std::size_t i = 0; i < object.components_.size(); ++i) {
        if (Behaviour* behaviour = object.components_[i]->As<Behaviour>()) behaviour->RefreshLifecycle();
      }
      for (std::size_t i = 0; object.transform_ != nullptr && i < object.transform_->children_.size(); ++i) {
        Hooks(*object.transform_->children_[i]->gameObject());
      }
    }
  };
  Flags::Update(*this, parentActive);
  Flags::Hooks(*this);
}

void GameObject::SetSceneHandle(int handle) {
  sceneHandle_ = handle;
  // The whole subtree must carry the same handle, since scene() and isLive() read it from the
  // object itself and do not ask the parent.
  for (Transform* child : transform_->children_) child->gameObject()->SetSceneHandle(handle);
}

void GameObject::RemoveComponent(Component* component) {
  for (auto it = components_.begin(); it != components_.end(); ++it) {
    if (it->get() != component) continue;
    // The reference moves to the queue before the slot is erased, so erasing does not drop the
    // last hold on a component that may still be running code.
    DestroyQueue::instance().Bury(std::move(*it));
    components_.erase(it);
    return;
  }
}

void GameObject::NotifyParentChanged() {
  VisitTree(true, [](GameObject& object) {
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
      Behaviour* behaviour = object.components_[i]->As<Behaviour>();
      // Inactive objects are walked too, but only behaviours that are active and enabled hear
      // about the change.
      if (behaviour != nullptr && behaviour->isActiveAndEnabled()) behaviour->OnTransformParentChanged();
    }
  });
}

void GameObject::NotifyChildrenChanged() {
  if (!IsAlive() || destroying_ || !HasBehaviours(*this)) return;
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Behaviour* behaviour = components_[i]->As<Behaviour>();
    if (behaviour != nullptr && behaviour->isActiveAndEnabled()) behaviour->OnTransformChildrenChanged();
  }
}

// The order matters: hooks run while the tree is still linked to its parent or scene, and only
// then is the object detached and marked dead.
void GameObject::DestroySelf() {
  if (!IsAlive() || destroying_) return;
  // Leaving the parent or scene gives up the owner's hold; this one keeps the object valid until
  // the queue takes it over.
  Ref<GameObject> keep(this);
  // The whole tree is marked before any hook runs. A hook that destroys an object of this tree
  // again then returns at once, and AddComponent and the hierarchy refresh leave these objects
  // alone.
  VisitTree(true, [](GameObject& object) { object.destroying_ = true; });
  // OnDisable through the tree, then OnDestroy through the tree.
  VisitTree(true, [](GameObject& object) {
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
      if (Behaviour* behaviour = object.components_[i]->As<Behaviour>()) behaviour->SetEnabledState(false);
    }
  });
  VisitTree(true, [](GameObject& object) {
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
      if (Behaviour* behaviour = object.components_[i]->As<Behaviour>()) behaviour->Teardown();
    }
  });
  Transform* parent = transform_ != nullptr ? transform_->parent_ : nullptr;
  if (parent != nullptr) {
    // Fetched before the detach so the parent's behaviours can be told once the child has left the
    // list.
    GameObject* parentObject = parent->gameObject();
    parent->DetachChild(transform_);
    if (parentObject != nullptr) parentObject->NotifyChildrenChanged();
  } else if (SceneManager::Record* record = SceneManager::Find(sceneHandle_)) {
    SceneManager::RemoveRoot(*record, this);
  }
  MarkDead();
  DestroyQueue::instance().Bury(std::move(keep));
}

void GameObject::OnDeath() {
  destroying_ = true;
  if (transform_ != nullptr) {
    std::vector<Transform*> children;
    // Children are taken into a local list first, so the Transform already has none while they are
    // being killed.
    children.swap(transform_->children_);
    for (Transform* child : children) {
      child->parent_ = nullptr;
      GameObject* object = child->gameObject();
      if (object == nullptr) continue;
      // Runs OnDeath on the child, so the subtree is dismantled from the top down. After
      // DestroySelf the hooks have already run by this point.
      object->MarkDead();
      // The queue receives its own Ref before the parent's hold is released, so the count cannot
      // reach zero between the two calls.
      DestroyQueue::instance().Bury(Ref<Object>(object));
      object->Release();  // the parent's hold
    }
  }
  for (auto& component : components_) {
    component->MarkDead();
    DestroyQueue::instance().Bury(std::move(component));
  }
  components_.clear();
  // The Transform was among the components just handed over, so the raw alias must not outlive
  // this point.
  transform_ = nullptr;
  sceneHandle_ = 0;
}

// Splits the name into a first segment and a remaining path. "a/b/c" gives first "a" and rest
// "b/c"; "/a/b" drops the leading slash, gives "a" and "b", and tries only scene roots. Scenes are
// searched in list order and the first hit wins.
GameObject* GameObject::Find(std::string_view name) {
  const std::size_t slash = name.find('/');
  const bool rooted = !name.empty() && name.front() == '/';
  const std::string_view path = rooted ? name.substr(1) : name;
  const std::size_t split = path.find('/');
  const std::string_view first = path.substr(0, split);
  const std::string_view rest = split == std::string_view::npos ? std::string_view() : path.substr(split + 1);
  GameObject* found = nullptr;
  for (const auto& record : SceneManager::state().scenes) {
    if (!record->loaded) continue;
    for (std::size_t r = 0; r < record->roots.size() && found == nullptr; ++r) {
      GameObject* root = record->roots[r].get();
      auto match = [&](GameObject& object) {
        // VisitTree cannot be stopped early, so after a hit the remaining visits return here.
        if (found != nullptr || object.name() != first) return;
        if (slash == std::string_view::npos && !rooted) {
          found = &object;
          return;
        }
        Transform* target = rest.empty() ? object.transform() : object.transform()->Find(rest);
        // The walk skips inactive objects, but the path lookup can land on one, so the target is
        // checked separately. A miss leaves found null, and another object with the same first
        // segment can still match.
        if (target != nullptr && target->gameObject()->activeInHierarchy()) found = target->gameObject();
      };
      if (rooted) {
        if (root->activeInHierarchy_) match(*root);
      } else {
        root->VisitTree(false, match);
      }
    }
    if (found != nullptr) return found;
  }
  return nullptr;
}

void GameObject::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) {
  // The tag is resolved once, so the walk compares integers and not strings.
  const int index = TagManager::IndexOf(tag);
  if (index < 0) {
    LogUndefinedTag(tag);
    return;
  }
  for (const auto& record : SceneManager::state().scenes) {
    if (!record->loaded) continue;
    for (std::size_t r = 0; r < record->roots.size(); ++r) {
      record->roots[r]->VisitTree(false, [&](GameObject& object) {
        if (object.tagIndex_ == index) out.push_back(&object);
      });
    }
  }
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  FindGameObjectsWithTag(tag, out);
  return out;
}

// Collects all matches and returns the first in scene, root and hierarchy order, or null when
// there are none.
GameObject* GameObject::FindWithTag(std::string_view tag) {
  std::vector<GameObject*> all;
  FindGameObjectsWithTag(tag, all);
  return all.empty() ? nullptr : all.front();
}

}  // namespace engine
