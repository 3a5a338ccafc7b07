/*
 * Forwards the engine's frame callbacks to the Lua state as named events with the matching time
 * step. Each callback does nothing once the state is detached or disposed.
 */
#include "engine/lua/LuaLooper.h"

#include "engine/core/Time.h"
#include "engine/lua/LuaState.h"

namespace engine {

void LuaLooper::FixedUpdate() {
  if (state_ != nullptr && !state_->disposed()) state_->RaiseFrameEvent("FixedUpdate", Time::fixedDeltaTime());
}

void LuaLooper::Update() {
  if (state_ == nullptr || state_->disposed()) return;
  // Listeners run before routines, so a routine resumed below sees what this frame's Update
  // listeners changed.
  state_->RaiseFrameEvent("Update", Time::deltaTime());
  state_->TickRoutines(Time::frameCount(), Time::time());
}

void LuaLooper::LateUpdate() {
  if (state_ != nullptr && !state_->disposed()) state_->RaiseFrameEvent("LateUpdate", Time::deltaTime());
}

}  // namespace engine
