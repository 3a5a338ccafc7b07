#pragma once

namespace engine {

// Slots of the frame in which engine-wide systems and hooks run.
enum class FramePhase : int {
  FrameStart,       // after input and queued notices, before fixed steps
  FixedPhysics,     // each fixed step, after FixedUpdate: the physics step
  FixedNotices,     // each fixed step, after the physics step: trigger / collision notices
  BeforeUpdate,     // after Start, before Update
  AfterUpdate,      // after Update and the routines due this frame
  AfterLateUpdate,  // after LateUpdate, before delayed calls
  PreCull,
  Render,
  PostRender,
  EndOfFrame,       // before deferred destruction and scene activation
  Count,
};

// A per-frame engine system (web transfers, asset loading, ...).
class ISystem {
 public:
  virtual ~ISystem() = default;
  virtual void Tick(FramePhase phase) = 0;
};

}  // namespace engine
