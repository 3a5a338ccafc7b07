/*
 * Computes an object's sorting order from a displaced point of its bounds, and separately shifts
 * collider-less transforms in depth by the ground offset. For the order, GetBounds picks a box
 * from the cached targets or colliders, the basis point is derived from it, and the offset
 * gathered from parent bases is added. For the depth, _depthedTrasforms pairs each shifted
 * transform with the amount applied, so later calls move it by the difference or take the shift
 * back. Without a map no transform is moved.
 */
#include "host/isometric/sorting/ISOBasis.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "host/isometric/colliders/RegularCollider.h"
#include "host/isometric/map/IsoMap.h"
#include "host/isometric/sorting/IsometricSortingOrderUtility.h"
#include "host/isometric/tiles/Iso2DObject.h"

namespace Velmora::Isometric {

namespace {

// Shifting by f moves towards the viewer along the view direction, so the
// object keeps its place on screen and only its depth changes.
void Shift(engine::Transform* t, float f) { t->Translate(-IsoMap::vDepthFudge(f), engine::Space::World); }

// Cancels a Shift by the same f only while the view angle is the one that Shift used, since both
// read the map's current angle.
void Unshift(engine::Transform* t, float f) { t->Translate(IsoMap::vDepthFudge(f), engine::Space::World); }

bool AllSpritesMarked(engine::Transform* t) {
  std::vector<Iso2DObject*> sprites;
  t->gameObject()->GetComponentsInChildren(sprites, true);
  // A transform without sprites was never shifted on their account.
  if (sprites.empty()) return false;
  return std::all_of(sprites.begin(), sprites.end(), [](const Iso2DObject* s) { return s->bGroundOffsetMark; });
}

bool HasCollider(const engine::Transform* t) { return t->gameObject()->GetComponent<engine::Collider>() != nullptr; }

}  // namespace

// ---- targets and parent ----------------------------------------------------

const std::vector<ISOBasis::Target>& ISOBasis::ISOTarget() {
  // An empty result is looked up again: the targets may be added after the basis.
  if (!targetsLooked_ || _ISOTarget.empty()) {
    // The vector is public and may hold entries before the first lookup; emptying it prevents
    // duplicates.
    _ISOTarget.clear();
    engine::GameObject* object = gameObject();
    for (int i = 0, n = object != nullptr ? object->componentCount() : 0; i < n; ++i) {
      engine::Component* c = object->GetComponentAt(i);
      // Interfaces are not engine classes; a cross-cast finds them.
      if (auto* target = dynamic_cast<IISOBasis*>(c)) _ISOTarget.push_back({c, target});
    }
    targetsLooked_ = true;
  }
  return _ISOTarget;
}

// Looks one level up only: when the direct parent has no basis, one on the grandparent is not
// found and the chain ends here.
ISOBasis* ISOBasis::Parent() const {
  engine::Transform* parent = transform() != nullptr ? transform()->parent() : nullptr;
  return parent != nullptr ? parent->gameObject()->GetComponent<ISOBasis>() : nullptr;
}

RegularCollider* ISOBasis::FirstColliderGroup() {
  for (const Target& t : ISOTarget()) {
    // The list is cached, so an owner may have been destroyed since the lookup; the liveness test
    // has to come before the type test.
    if (t.owner.IsAlive() && t.owner->Is<RegularCollider>()) return static_cast<RegularCollider*>(t.owner.get());
  }
  return nullptr;
}

engine::Collider* ISOBasis::GetCollider() {
  if (RegularCollider* group = FirstColliderGroup()) return group->BC();
  return GetComponent<engine::Collider>();
}

// ---- basis point -----------------------------------------------------------

engine::Bounds ISOBasis::GetBounds() {
  const auto& targets = ISOTarget();
  // With a zero size the scaled offset vanishes too, so the basis point starts from the object's
  // own position.
  if (targets.empty()) return engine::Bounds(transform()->position(), engine::Vector3::zero());
  if (RegularCollider* group = FirstColliderGroup()) return group->GetBounds();

  engine::GameObject* object = gameObject();
  bool any = false;
  engine::Bounds result;
  for (int i = 0, n = object->componentCount(); i < n; ++i) {
    engine::Component* c = object->GetComponentAt(i);
    if (!c->Is<engine::Collider>()) continue;
    auto* collider = static_cast<engine::Collider*>(c);
    if (collider->isTrigger()) continue;
    if (any) {
      result.Encapsulate(collider->bounds());
    } else {
      // The first collider replaces the default-built bounds, which would otherwise become part of
      // the union.
      result = collider->bounds();
      any = true;
    }
  }
  if (any) return result;

  // Reached only when the object has no collider other than triggers; the targets' own bounds are
  // joined instead.
  for (const Target& t : targets) {
    if (!t.owner.IsAlive()) continue;
    const engine::Bounds b = t.target->GetBounds();
    if (any) {
      result.Encapsulate(b);
    } else {
      result = b;
      any = true;
    }
  }
  return result;
}

engine::Vector3 ISOBasis::getSortingOrderBasis(const engine::Bounds& bounds) {
  // The offset is a fraction of the size. With centre (0, 1, 0), size (2, 2, 2) and the default
  // (0, -0.5, 0), the point is (0, 0, 0), the bottom centre.
  engine::Vector3 point = bounds.center() + engine::Vector3::Scale(_ISO_Offset, bounds.size());
  if (Parent() == nullptr && isOnGroundObject) {
    if (IsoMap* map = IsoMap::Map()) point += map->VOnGroundOffset();
  }
  return point;
}

engine::Vector3 ISOBasis::getSortingOrderBasis() { return getSortingOrderBasis(GetBounds()); }

engine::Vector3 ISOBasis::GetOffsetViaParentRC() {
  ISOBasis* parent = Parent();
  if (parent == nullptr) {
    IsoMap* map = IsoMap::Map();
    return isOnGroundObject && map != nullptr ? map->VOnGroundOffset() : engine::Vector3::zero();
  }
  const engine::Bounds parentBounds = parent->GetBounds();
  // Adds the parent's displacement from its centre to what the parent itself inherits. For a
  // top-level standing parent of height 2 with default _ISO_Offset and a ground offset of 0.5,
  // that is (-1 + 0.5) + 0.5, so the child receives 0.
  return (parent->getSortingOrderBasis(parentBounds) - parentBounds.center()) + parent->GetOffsetViaParentRC();
}

int ISOBasis::CalcSortingOrder() {
  // A top-level standing basis counts the ground offset twice (once in the
  // basis point, once as its own offset); nested ones inherit their parents'.
  return IsometricSortingOrderUtility::IsometricSortingOrder(getSortingOrderBasis(GetBounds()) +
                                                             GetOffsetViaParentRC());
}

// ---- ground shift ----------------------------------------------------------

ISOBasis::TransformNFloat* ISOBasis::FindRecord(const engine::Transform* t) const {
  for (const auto& record : _depthedTrasforms) {
    if (record && record->_t.get() == t) return record.get();
  }
  return nullptr;
}

bool ISOBasis::IsSelected(const engine::Transform* t) const {
  return std::any_of(transforms.begin(), transforms.end(),
                     [t](const engine::Ref<engine::Transform>& s) { return s.get() == t; });
}

void ISOBasis::CollectTopmostColliderless(engine::Transform* t) {
  // The walk stops at the first collider-less transform of each branch. Its children move along
  // with it, so selecting them as well would shift them twice.
  if (!HasCollider(t)) {
    transforms.emplace_back(t);
    return;
  }
  for (int i = 0; i < t->childCount(); ++i) CollectTopmostColliderless(t->GetChild(i));
}

void ISOBasis::AutoSetup_DepthTransforms() {
  transforms.clear();
  CollectTopmostColliderless(transform());
  if (isOnGroundObject) {
    // Sprites still marked from an earlier setup were shifted already; take
    // them over at the offset in force instead of shifting them again.
    for (const auto& t : transforms) {
      if (FindRecord(t.get()) == nullptr && AllSpritesMarked(t.get()))
        _depthedTrasforms.push_back(engine::MakeRef<TransformNFloat>(t.get(), IsoMap::fCurrentOnGroundOffset()));
    }
  }
  // Transforms no longer selected move back before the new ones are shifted. Selected ones keep
  // their records, so Apply does not treat them as new.
  RevertDepth_Transforms(false);
  ApplyDepth_Transforms();
  // Marking works through the records, so it has to follow the step that adds them.
  MarkToDepthedTransformsIso2DObjects(true);
}

void ISOBasis::ApplyDepth_Transforms() {
  UpdateDepth_Transforms();
  IsoMap* map = IsoMap::Map();
  if (map == nullptr) return;
  std::vector<engine::Ref<engine::Transform>> kept;
  kept.reserve(transforms.size());
  for (const auto& t : transforms) {
    if (!t.IsAlive()) continue;
    if (std::find(kept.begin(), kept.end(), t) == kept.end()) kept.push_back(t);
  }
  transforms = std::move(kept);
  for (const auto& t : transforms) {
    // A record means the transform already carries its shift, which the update at the top has
    // adjusted.
    if (FindRecord(t.get()) != nullptr) continue;
    Shift(t.get(), map->fOnGroundOffset);
    _depthedTrasforms.push_back(engine::MakeRef<TransformNFloat>(t.get(), map->fOnGroundOffset));
  }
}

void ISOBasis::UpdateDepth_Transforms() {
  IsoMap* map = IsoMap::Map();
  if (map == nullptr || _depthedTrasforms.empty()) return;
  const float x = isOnGroundObject ? map->fOnGroundOffset : 0.0f;
  for (const auto& record : _depthedTrasforms) {
    if (!record || !record->_t.IsAlive()) continue;
    // Only the difference is applied: a record at 0.5 with a new offset of 0.8 moves by 0.3, and
    // with x at 0 it moves back by 0.5.
    Shift(record->_t.get(), x - record->_f);
    record->_f = x;
  }
}

void ISOBasis::RevertDepth_Transforms(bool bAllClear) {
  if (IsoMap::Map() == nullptr || _depthedTrasforms.empty()) return;
  std::erase_if(_depthedTrasforms, [&](const engine::Ref<TransformNFloat>& record) {
    if (!record || !record->_t.IsAlive()) return true;
    // Unless everything is to be cleared, a selected transform keeps both its shift and its
    // record; the two must stay together, or a later setup would shift it again.
    if (!bAllClear && IsSelected(record->_t.get())) return false;
    Unshift(record->_t.get(), record->_f);
    return true;
  });
}

void ISOBasis::CheckDepth_Transform() {
  RevertDepth_Transforms(false);
  ApplyDepth_Transforms();
}

void ISOBasis::Clear_DepthTransforms() {
  // The sprites are reached through the records, so their marks must be cleared before the records
  // are dropped.
  MarkToDepthedTransformsIso2DObjects(false);
  if (isOnGroundObject) RevertDepth_Transforms(true);
  _depthedTrasforms.clear();
  transforms.clear();
}

void ISOBasis::MarkToDepthedTransformsIso2DObjects(bool bMark) {
  std::vector<Iso2DObject*> sprites;
  for (const auto& record : _depthedTrasforms) {
    if (!record || !record->_t.IsAlive()) continue;
    sprites.clear();
    record->_t->gameObject()->GetComponentsInChildren(sprites, true);
    for (Iso2DObject* s : sprites) s->bGroundOffsetMark = bMark;
  }
}

}  // namespace Velmora::Isometric
