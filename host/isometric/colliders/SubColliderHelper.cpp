/*
 * Finds the box collider on its own object on demand, searching again once the held one is dead,
 * and passes it on to the shared bounds measurement.
 */
#include "host/isometric/colliders/SubColliderHelper.h"

#include "host/isometric/colliders/ColliderHelper.h"

namespace Velmora::Isometric {

SubColliderHelper::SubColliderHelper() = default;
SubColliderHelper::~SubColliderHelper() = default;

void SubColliderHelper::OnDeath() {
  _box = nullptr;
  Behaviour::OnDeath();
}

engine::BoxCollider* SubColliderHelper::BC() {
  if (!_box.IsAlive()) _box = GetComponent<engine::BoxCollider>();
  return _box.get();
}

engine::Bounds SubColliderHelper::GlobalBounds() { return ColliderHelper::GetStatelessBounds(BC()); }

}  // namespace Velmora::Isometric
