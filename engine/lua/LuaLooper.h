#pragma once

#include "engine/core/Behaviour.h"

namespace engine {

class LuaState;

// The per-frame driver: a Behaviour that raises the scripts' frame events
// (FrameEvents.FixedUpdate each fixed step, FrameEvents.Update then the
// routines, FrameEvents.LateUpdate) on the state it was given. Stop() cuts
// it loose from the state before the state is disposed.
class LuaLooper : public Behaviour {
  ENGINE_OBJECT(LuaLooper, Behaviour)

 public:
  LuaLooper() = default;

  void SetState(LuaState* state) noexcept { state_ = state; }
  LuaState* state() const noexcept { return state_; }
  void Stop() noexcept { state_ = nullptr; }

  std::uint32_t UsedHooks() const override { return DetectFrameHooks<LuaLooper>(); }
  void FixedUpdate() override;
  void Update() override;
  void LateUpdate() override;

 private:
  LuaState* state_ = nullptr;
};

}  // namespace engine
