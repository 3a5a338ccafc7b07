/*
 * Copies object trees, records and data assets in two passes: the first creates objects and
 * components and notes each original with its copy in a map, the second copies serialised fields
 * and looks their references up in that map. Place runs both passes for the GameObject overloads
 * and for components, then names, poses and parents the result or hands it to the active scene.
 * Assets have no pose or parent, so they go straight to the record path. A Copier serves one
 * operation, as its map and lists are not cleared.
 */
#include "engine/reflect/Instantiate.h"

#include <unordered_map>

#include "engine/core/Behaviour.h"
#include "engine/core/Debug.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {
namespace {

// One copy operation: the map from originals to copies, filled while the
// tree is built, then used to remap the fields.
class Copier {
 public:
  explicit Copier(const TypeRegistry& registry) : registry_(registry) {}

  // The order matters: fields are copied only when the whole tree is in map_, because a component
  // may refer to one in a later child. Active flags come last.
  Ref<GameObject> CopyTree(GameObject& original) {
    Ref<GameObject> copy = GameObject::CreateDetached(original.name());
    CopyNode(original, *copy);
    inactive_.push_back({&original, copy.get()});
    CopyAllFields();
    ApplyActive();
    return copy;
  }

  // Null when the class is not registered or cannot be created.
  Ref<Object> CopyRecordOrAsset(Object& original) {
    const ClassInfo* cls = registry_.FindClass(original.GetTypeId());
    if (cls == nullptr || !cls->canCreate()) return nullptr;
    Ref<Object> copy = cls->Create();
    copy->setName(original.name());
    // Entered before the fields are copied, so a record that refers back to itself, directly or
    // through others, finds this copy and the recursion ends.
    map_[&original] = copy.get();
    records_.push_back(copy);
    CopyFields(*cls, original, *copy);
    return copy;
  }

  // Null for an object outside the copied tree and for a component that was skipped.
  Object* Mapped(Object* original) const {
    auto it = map_.find(original);
    return it == map_.end() ? nullptr : it->second;
  }

 private:
  // Builds one object and then its children, recursively. The copy's transform already exists, so
  // it is mapped and posed here and left out of the component loop.
  void CopyNode(GameObject& original, GameObject& copy) {
    map_[&original] = &copy;
    map_[original.transform()] = copy.transform();
    copy.setLayer(original.layer());
    copy.setTag(original.tag());
    copy.setHideFlags(original.hideFlags());
    Transform* from = original.transform();
    Transform* to = copy.transform();
    to->setLocalPosition(from->localPosition());
    to->setLocalRotation(from->localRotation());
    to->setLocalScale(from->localScale());
    for (int i = 0; i < original.componentCount(); ++i) {
      Component* c = original.GetComponentAt(i);
      if (c == nullptr || c == from || !c->IsAlive()) continue;
      const ClassInfo* cls = registry_.FindClass(c->GetTypeId());
      if (cls == nullptr || !cls->canCreate()) {
        Debug::LogWarning("Instantiate: component " + std::string(TypeIds::NameOf(c->GetTypeId())) + " of \"" +
                          original.name() + "\" is not registered for copying, skipped");
        continue;
      }
      Ref<Component> made = cls->Create().Cast<Component>();
      Component* added = copy.AddComponent(made);
      if (added == nullptr) continue;
      // The cast holds because the copy was created from the same class as the original, which As
      // has just shown to be a Behaviour.
      if (auto* b = c->As<Behaviour>()) static_cast<Behaviour*>(added)->setEnabled(b->enabled());
      map_[c] = added;
      components_.push_back({cls, c, added});
    }
    for (int i = 0; i < from->childCount(); ++i) {
      GameObject* child = from->GetChild(i)->gameObject();
      Ref<GameObject> childCopy = GameObject::CreateDetached(child->name());
      // Attached without keeping the world pose; the recursive call then writes the child's local
      // pose. Walking children by index keeps the sibling order.
      childCopy->transform()->SetParent(to, false);
      CopyNode(*child, *childCopy);
      inactive_.push_back({child, childCopy.get()});
    }
  }

  void CopyAllFields() {
    for (const auto& c : components_) CopyFields(*c.cls, *c.original, *c.copy);
  }

  // The hooks frame the loop: the original is told before its fields are read, the copy after the
  // last one is written. A field that fails is logged and the others are still copied.
  void CopyFields(const ClassInfo& cls, Object& from, Object& to) {
    cls.NotifyBeforeSerialize(&from);
    for (const FieldInfo* field : cls.SerializedFields()) {
      Value v;
      std::string error;
      if (!field->GetValue(&from, v, &error) || !Remap(v) || !field->SetValue(&to, v, &error)) {
        Debug::LogWarning("Instantiate: " + field->FullName() + " not copied: " + error);
      }
    }
    cls.NotifyAfterDeserialize(&to);
  }

  // References into the copied tree point to the copies; records are copied.
  bool Remap(Value& v) {
    // Lists and maps are changed in place, item by item and to any depth. Only the values of a map
    // are remapped, not its keys.
    if (Value::List* list = v.Get<Value::List>()) {
      for (Value& item : *list) {
        if (!Remap(item)) return false;
      }
      return true;
    }
    if (Value::Map* map = v.Get<Value::Map>()) {
      for (Value& item : map->values()) {
        if (!Remap(item)) return false;
      }
      return true;
    }
    Object* o = v.AsObject();
    if (o == nullptr) return true;
    // The map is asked first, so two fields that share one record also share one copy of it. An
    // object that is neither mapped nor a record stays as it is, which keeps references to outside
    // objects and assets.
    if (Object* mapped = Mapped(o)) {
      v = Value(mapped);
      return true;
    }
    const ClassInfo* cls = registry_.FindClass(o->GetTypeId());
    if (cls != nullptr && cls->isRecord()) v = Value(CopyRecordOrAsset(*o));
    return true;
  }

  void ApplyActive() {
    for (auto& [original, copy] : inactive_) {
      if (!original->activeSelf()) copy->SetActive(false);
    }
  }

  struct ComponentPair {
    const ClassInfo* cls;
    Component* original;
    Component* copy;
  };
  const TypeRegistry& registry_;
  std::unordered_map<Object*, Object*> map_;
  std::vector<ComponentPair> components_;
  // Holds every object of the tree, active or not, with children ahead of their parents;
  // ApplyActive picks out the inactive ones.
  std::vector<std::pair<GameObject*, GameObject*>> inactive_;
  std::vector<Ref<Object>> records_;
};

// How the copy gets its pose. With no rotation or scale, take an original at local x 1 under a
// parent at x 5: AtOriginal and UnderParentWorld put the copy at world x 6, while UnderParentLocal
// under a new parent at x 10 gives world x 11. AtPose uses the pose passed in, so position and
// rotation must not be null there.
enum class Placement { AtOriginal, UnderParentLocal, UnderParentWorld, AtPose };

GameObject* Place(GameObject* original, Placement placement, Transform* parent, const Vector3* position,
                  const Quaternion* rotation, Copier* external = nullptr) {
  if (!IsAlive(original)) {
    Debug::LogError("Instantiate: the object to copy is null or destroyed");
    return nullptr;
  }
  Copier local(TypeRegistry::Global());
  Copier& copier = external != nullptr ? *external : local;
  Ref<GameObject> copy;
  {
    ObjectPool::KeepTogether together;
    copy = copier.CopyTree(*original);
  }
  copy->setName(original->name() + "(Clone)");
  Transform* t = copy->transform();
  Transform* from = original->transform();
  switch (placement) {
    case Placement::AtOriginal:
    case Placement::UnderParentWorld:
      // The copy has no parent yet, so its local pose is its world pose. SetParent below then
      // keeps that pose for UnderParentWorld.
      t->setLocalPosition(from->position());
      t->setLocalRotation(from->rotation());
      break;
    case Placement::UnderParentLocal:
    case Placement::AtPose:
      break;
  }
  if (parent != nullptr) {
    t->SetParent(parent, placement == Placement::UnderParentWorld);
  } else {
    SceneManager::Adopt(copy.get(), SceneManager::GetActiveScene());
  }
  if (placement == Placement::AtPose) {
    t->setPosition(*position);
    t->setRotation(*rotation);
  }
  return copy.get();  // owned by its scene or parent from here on
}

}  // namespace

GameObject* Instantiate(GameObject* original) {
  return Place(original, Placement::AtOriginal, nullptr, nullptr, nullptr);
}

GameObject* Instantiate(GameObject* original, Transform* parent, bool worldPositionStays) {
  return Place(original, worldPositionStays ? Placement::UnderParentWorld : Placement::UnderParentLocal, parent,
               nullptr, nullptr);
}

GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
  return Place(original, Placement::AtPose, parent, &position, &rotation);
}

Component* InstantiateComponent(Component* original, Transform* parent, bool worldPositionStays) {
  if (!IsAlive(original) || original->gameObject() == nullptr) {
    Debug::LogError("Instantiate: the component to copy is null or destroyed");
    return nullptr;
  }
  // The copier is kept here rather than inside Place, so that its map is still there to find the
  // matching component afterwards.
  Copier copier(TypeRegistry::Global());
  const Placement placement = parent == nullptr     ? Placement::AtOriginal
                              : worldPositionStays ? Placement::UnderParentWorld
                                                   : Placement::UnderParentLocal;
  if (Place(original->gameObject(), placement, parent, nullptr, nullptr, &copier) == nullptr) return nullptr;
  // Null when this component's class could not be copied, although the object itself was.
  return static_cast<Component*>(copier.Mapped(original));
}

Ref<DataAsset> InstantiateAsset(DataAsset* original) {
  if (!IsAlive(original)) {
    Debug::LogError("Instantiate: the data asset to copy is null or destroyed");
    return nullptr;
  }
  Copier copier(TypeRegistry::Global());
  Ref<DataAsset> copy = copier.CopyRecordOrAsset(*original).Cast<DataAsset>();
  if (copy == nullptr) {
    Debug::LogError("Instantiate: " + std::string(TypeIds::NameOf(original->GetTypeId())) + " is not registered");
    return nullptr;
  }
  // Name and fields are in place before OnAfterLoad runs, so the hook sees the finished copy.
  copy->setName(original->name() + "(Clone)");
  copy->OnAfterLoad();
  return copy;
}

}  // namespace engine

