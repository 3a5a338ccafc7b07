#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"
#include "host/isometric/sorting/IISOBasis.h"

namespace engine {
class Collider;
}

namespace Velmora::Isometric {

class RegularCollider;

// Moves the point an object's sorting order is computed from (by default to
// the bottom centre of its bounds) and carries the ground offset of
// standing objects, both in the order and as a depth shift of its
// collider-less child transforms (an authoring operation).
class ISOBasis : public engine::Component {
  ENGINE_OBJECT(ISOBasis, engine::Component)

 public:
  // A transform shifted along the view direction, and by how much.
  class TransformNFloat : public engine::Object {
    ENGINE_OBJECT(TransformNFloat, engine::Object)

   public:
    TransformNFloat() = default;
    TransformNFloat(engine::Transform* t, float f) : _t(t), _f(f) {}
    engine::Ref<engine::Transform> _t;
    float _f = 0.0f;
  };

  // A component on the same object that this basis serves.
  struct Target {
    engine::Ref<engine::Component> owner;
    IISOBasis* target = nullptr;
  };

  ISOBasis() = default;

  // The IISOBasis components on the same object, looked up once.
  const std::vector<Target>& ISOTarget();
  // The basis on the parent object, or none.
  ISOBasis* Parent() const;

  engine::Bounds GetBounds();
  engine::Vector3 getSortingOrderBasis(const engine::Bounds& bounds);
  engine::Vector3 getSortingOrderBasis();
  engine::Vector3 GetOffsetViaParentRC();
  int CalcSortingOrder();
  // The box collider of the first collider-group target, else the collider
  // on the object.
  engine::Collider* GetCollider();

  // Ground shift of standing objects (authoring; the shifted positions are
  // stored with the map).
  void AutoSetup_DepthTransforms();
  void ApplyDepth_Transforms();
  void UpdateDepth_Transforms();
  void RevertDepth_Transforms(bool bAllClear);
  void CheckDepth_Transform();
  void Clear_DepthTransforms();
  void MarkToDepthedTransformsIso2DObjects(bool bMark);

  bool bActivated = true;
  bool bDoNotDestroyAutomatically = true;
  bool isOnGroundObject = true;
  engine::Vector3 _ISO_Offset{0.0f, -0.5f, 0.0f};
  std::vector<Target> _ISOTarget;
  std::vector<engine::Ref<TransformNFloat>> _depthedTrasforms;
  std::vector<engine::Ref<engine::Transform>> transforms;

 private:
  RegularCollider* FirstColliderGroup();
  TransformNFloat* FindRecord(const engine::Transform* t) const;
  bool IsSelected(const engine::Transform* t) const;
  void CollectTopmostColliderless(engine::Transform* t);

  bool targetsLooked_ = false;
};

}  // namespace Velmora::Isometric
