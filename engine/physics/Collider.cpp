/*
 * Keeps a Bullet collision object in line with a component's transform and shape values. Enabling
 * adds the collider to the physics world and disabling removes it; in between, a change of
 * transform or shape only queues it. SyncToWorld then does the work in one pass: the object first,
 * then the shape, the pose and the world box that bounds() reports.
 */
#include "engine/physics/Collider.h"

#include <cmath>
#include <cstdint>
#include <new>

#include <btBulletCollisionCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {
namespace {

Vector3 Absolute(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Bullet allocates its objects 16-byte aligned; pool slots are 8-aligned.
// The slot's start is kept in the 8 bytes before the aligned object.
constexpr std::size_t kBulletAlignment = 16;
constexpr std::size_t kPooledObjectBytes = sizeof(btCollisionObject) + 2 * kBulletAlignment;

}  // namespace

std::unique_ptr<btCollisionObject, Collider::PooledObjectDelete> Collider::MakePooledObject() {
  // Rounding starts one pointer past the slot, so the slot's address fits just below the object.
  // With 8-byte pointers, a slot at 1008 gives first = 1016 and an object at 1024, with the
  // address kept at 1016. The two extra alignments in the slot's size cover the shift.
  char* slot = static_cast<char*>(ObjectPool::Allocate(kPooledObjectBytes));
  const auto first = reinterpret_cast<std::uintptr_t>(slot) + sizeof(void*);
  char* aligned = slot + ((first + kBulletAlignment - 1) / kBulletAlignment * kBulletAlignment -
                          reinterpret_cast<std::uintptr_t>(slot));
  reinterpret_cast<void**>(aligned)[-1] = slot;
  return std::unique_ptr<btCollisionObject, PooledObjectDelete>(::new (aligned) btCollisionObject());
}

void Collider::PooledObjectDelete::operator()(btCollisionObject* object) const noexcept {
  // Free must get the address and size that Allocate dealt with, not the aligned address. A
  // unique_ptr does not call its deleter on null, so there is an object here.
  void* slot = reinterpret_cast<void**>(object)[-1];
  object->~btCollisionObject();
  ObjectPool::Free(slot, kPooledObjectBytes);
}

Collider::Collider(Shape kind) : shapeKind_(kind) {}

Collider::~Collider() {
  if (inWorld()) PhysicsWorld::Instance().Remove(*this);
}

Bounds Collider::bounds() const {
  if (!inWorld()) return Bounds();
  PhysicsWorld::Instance().Sync();
  Bounds box;
  box.SetMinMax(worldMin_, worldMax_);
  return box;
}

Rigidbody* Collider::attachedRigidbody() const {
  // The body may sit on an inactive ancestor only while this collider is out
  // of the world, where it does not matter.
  return GetComponentInParent<Rigidbody>(true);
}

void Collider::setIsTrigger(bool trigger) {
  // Without this return, setting the same value twice would report one change to the world's
  // trigger count twice.
  if (trigger == isTrigger_) return;
  if (inWorld()) PhysicsWorld::Instance().CountTrigger(trigger);
  isTrigger_ = trigger;
}

void Collider::OnEnable() { PhysicsWorld::Instance().Add(*this); }

void Collider::OnDisable() { PhysicsWorld::Instance().Remove(*this); }

void Collider::MarkShapeDirty() {
  shapeDirty_ = true;
  if (inWorld()) PhysicsWorld::Instance().QueueSync(*this);
}

Quaternion Collider::shapeRotation(const Transform& transform) const { return transform.rotation(); }

void Collider::OnTransformChanged() { PhysicsWorld::Instance().QueueSync(*this); }

void Collider::SyncToWorld() {
  const Transform* t = transform();
  if (t == nullptr) return;
  // Seen before the pose is read; the next change queues the collider again.
  AcknowledgeNotice();
  if (!object_) {
    object_ = MakePooledObject();
    object_->setUserPointer(this);
  }
  // A mirrored scale counts by its size: (-2, 1, 1) becomes (2, 1, 1), so flipping a sign does not
  // rebuild the shape.
  const Vector3 scale = Absolute(t->lossyScale());
  if (shapeDirty_ || !shape_ || scale != shapeScale_) {
    std::unique_ptr<btCollisionShape> shape = CreateShape(scale);
    // The object is pointed at the new shape before the assignment below frees the old one, so it
    // never refers to a deleted shape.
    object_->setCollisionShape(shape.get());
    shape_ = std::move(shape);
    shapeScale_ = scale;
    shapeDirty_ = false;
  }
  const Quaternion rotation = shapeRotation(*t);
  const Vector3 center = t->TransformPoint(localCenter());
  const btTransform pose(ToBullet(rotation), ToBullet(center));
  object_->setWorldTransform(pose);
  axisAligned_ = IsIdentityRotation(rotation);
  btVector3 low;
  btVector3 high;
  shape_->getAabb(pose, low, high);
  worldMin_ = ToVector(low);
  worldMax_ = ToVector(high);
}

}  // namespace engine
