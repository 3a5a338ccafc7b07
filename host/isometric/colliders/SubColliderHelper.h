#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/physics/BoxCollider.h"

namespace Velmora::Isometric {

// Base of the collider groups: caches the box collider on its object and
// measures it whether or not the collider is enabled.
class SubColliderHelper : public engine::Behaviour {
  ENGINE_OBJECT(SubColliderHelper, engine::Behaviour)

 public:
  SubColliderHelper();
  ~SubColliderHelper() override;
  std::uint32_t UsedHooks() const override { return engine::FrameHooks::None; }

  // The box collider on the same object, looked up once.
  engine::BoxCollider* BC();
  // ColliderHelper::GetStatelessBounds(BC()): an all-zero box without one.
  engine::Bounds GlobalBounds();

  engine::Ref<engine::BoxCollider> _box;

 protected:
  void OnDeath() override;
};

}  // namespace Velmora::Isometric
