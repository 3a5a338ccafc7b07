#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector2.h"
#include "engine/physics2d/Shape2D.h"

namespace engine {

class Rigidbody2D;

// Base of the 2D shapes. A collider takes part in 2D queries and pair
// notices while it is enabled, its object is active in a loaded scene and
// its body (if any) is simulated. Shapes live on the world XY plane: the
// transform's position, rotation and lossy scale are applied to the local
// shape and z is dropped. Colliders use no per-frame hooks.
class Collider2D : public Behaviour {
  ENGINE_OBJECT(Collider2D, Behaviour)

 public:
  ~Collider2D() override;

  std::uint32_t UsedHooks() const override { return FrameHooks::None; }
  void OnEnable() override;
  void OnDisable() override;

  bool isTrigger() const noexcept { return isTrigger_; }
  void setIsTrigger(bool trigger) noexcept { isTrigger_ = trigger; }
  const Vector2& offset() const noexcept { return offset_; }
  void setOffset(const Vector2& offset);
  // The Rigidbody2D on this object or the nearest one above it.
  Rigidbody2D* attachedRigidbody() const;
  // World box of the shape (z: the object's z, no depth); empty at the
  // origin while out of the world.
  Bounds bounds() const;
  // Whether the shape contains the world point (z ignored).
  bool OverlapPoint(const Vector2& point) const;

  // World bookkeeping (Physics2DWorld).
  bool inWorld() const noexcept { return worldIndex_ >= 0; }
  const Shape2D& worldShape() const noexcept { return shape_; }
  bool needsSync() const;
  void SyncShape();

 protected:
  Collider2D() = default;
  void MarkShapeDirty() noexcept { shapeDirty_ = true; }
  // The world shape from the transform (offset applied by the subclass).
  virtual Shape2D ComputeShape() const = 0;

 private:
  friend class Physics2DWorld;
  Shape2D shape_;
  Vector2 offset_;
  std::uint64_t syncedStamp_ = 0;
  int worldIndex_ = -1;
  bool isTrigger_ = false;
  bool shapeDirty_ = true;
};

}  // namespace engine
