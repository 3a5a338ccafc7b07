#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/IntrusiveList.h"
#include "engine/core/TransformListener.h"
#include "engine/math/Bounds.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

class btCollisionObject;
class btCollisionShape;

namespace engine {

class Rigidbody;

// Base of the collision shapes. A collider takes part in queries and
// trigger notices while it is enabled and its object is active in a loaded
// scene; it joins the physics world on OnEnable and leaves on OnDisable. Its
// world pose follows the transform (position, rotation and lossy scale),
// synced lazily before each query and at the physics step: while in the
// world it listens to its transform, and a change puts it on the world's
// dirty list.
//
// Colliders are Behaviours here so that they get the enable/disable hooks;
// they use no per-frame hooks.
class Collider : public Behaviour, private TransformListener {
  ENGINE_OBJECT(Collider, Behaviour)

 public:
  ~Collider() override;

  std::uint32_t UsedHooks() const override { return FrameHooks::None; }

  bool isTrigger() const noexcept { return isTrigger_; }
  void setIsTrigger(bool trigger);
  // World-space box around the shape as it is now; an empty box at the origin
  // while the collider is not in the physics world (disabled or inactive).
  Bounds bounds() const;
  // The Rigidbody on this object or the nearest one above it.
  Rigidbody* attachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;

  // Physics-world bookkeeping (used by PhysicsWorld and the queries).
  enum class Shape : std::uint8_t { Box, Sphere, Capsule };
  Shape shapeKind() const noexcept { return shapeKind_; }
  btCollisionObject* collisionObject() const noexcept { return object_.get(); }
  bool inWorld() const noexcept { return worldIndex_ >= 0; }
  bool axisAligned() const noexcept { return axisAligned_; }
  // Exact world box of the shape as of the last sync.
  const Vector3& worldMin() const noexcept { return worldMin_; }
  const Vector3& worldMax() const noexcept { return worldMax_; }
  // Brings the Bullet object in line with the transform and the shape values.
  void SyncToWorld();
  // Waiting on the world's dirty list for the next sync.
  bool syncQueued() const noexcept { return syncLink_.linked(); }

 protected:
  explicit Collider(Shape kind);
  // Shape dimensions changed (center, size, radius, ...).
  void MarkShapeDirty();
  virtual Vector3 localCenter() const = 0;
  // A new Bullet shape for the given world scale (absolute values).
  virtual std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale) const = 0;
  // The shape's world rotation: the transform's, unless the shape keeps
  // upright whatever the object's turn (the character controller).
  virtual Quaternion shapeRotation(const Transform& transform) const;

 private:
  friend class PhysicsWorld;

  // The Bullet object lives in the object pool, next to the objects built
  // with its collider, since every sync of a moved collider writes it.
  struct PooledObjectDelete {
    void operator()(btCollisionObject* object) const noexcept;
  };
  static std::unique_ptr<btCollisionObject, PooledObjectDelete> MakePooledObject();

  void OnTransformChanged() override;

  IntrusiveList<Collider>::Link syncLink_{this};
  std::unique_ptr<btCollisionObject, PooledObjectDelete> object_;
  std::unique_ptr<btCollisionShape> shape_;
  Vector3 shapeScale_{0, 0, 0};
  Vector3 worldMin_{0, 0, 0};
  Vector3 worldMax_{0, 0, 0};
  int worldIndex_ = -1;
  Shape shapeKind_;
  bool isTrigger_ = false;
  bool shapeDirty_ = true;
  bool axisAligned_ = false;  // world rotation is identity: the fast box path applies
};

}  // namespace engine
