#pragma once

#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/reflect/DataAsset.h"

namespace engine {

class Transform;
class TypeRegistry;

// Deep copies through the type registry (TypeRegistry::Global()): the object
// tree with active flags, layers, tags and sibling order, and every
// registered component with its serialised fields. References into the
// copied tree are remapped to the copies, references outside it are kept,
// record objects are copied with their holder. The copy is named after the
// original plus "(Clone)". It is built detached and placed at the end, so
// Awake / OnEnable run once for the whole copy, in hierarchy order, when it
// lands in a loaded scene. Components of unregistered classes are skipped
// with a warning. A null or destroyed original gives null and an error.

// A copy at the original's world pose, a root of the active scene.
GameObject* Instantiate(GameObject* original);
// A copy under `parent`; worldPositionStays keeps the original's world pose,
// otherwise its local pose is kept relative to the new parent.
GameObject* Instantiate(GameObject* original, Transform* parent, bool worldPositionStays = false);
// A copy at a world position and rotation (under `parent` when given).
GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
// Copies a data asset and its records.
Ref<DataAsset> InstantiateAsset(DataAsset* original);

// Copies the component's object and returns the copy's matching component.
Component* InstantiateComponent(Component* original, Transform* parent, bool worldPositionStays);

template <class T>
  requires(std::is_base_of_v<Component, T>)
T* Instantiate(T* original, Transform* parent = nullptr, bool worldPositionStays = false) {
  return static_cast<T*>(InstantiateComponent(original, parent, worldPositionStays));
}

template <class T>
  requires(std::is_base_of_v<DataAsset, T>)
Ref<T> Instantiate(T* original) {
  return InstantiateAsset(original).template Cast<T>();
}

}  // namespace engine
