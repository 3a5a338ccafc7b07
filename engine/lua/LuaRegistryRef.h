#pragma once

#include <memory>

#include "engine/lua/LuaContext.h"

namespace engine {

// One registry reference to a Lua value, released when this is destroyed
// (or never touched again once the state is gone).
class LuaRegistryRef {
 public:
  // Takes a reference to the value at `index` of the running thread.
  LuaRegistryRef(LuaContext& ctx, int index);
  ~LuaRegistryRef() { Release(); }
  LuaRegistryRef(const LuaRegistryRef&) = delete;
  LuaRegistryRef& operator=(const LuaRegistryRef&) = delete;

  // True while the state lives and the reference was not released.
  bool IsAlive() const noexcept { return ref_ != LUA_NOREF && handle_->L != nullptr; }
  LuaContext* context() const noexcept { return IsAlive() ? handle_->context : nullptr; }
  const std::shared_ptr<LuaStateHandle>& handle() const noexcept { return handle_; }
  // Pushes the value onto the running thread; false (nothing pushed) when not alive.
  bool Push() const;
  void Release();

 private:
  std::shared_ptr<LuaStateHandle> handle_;
  int ref_ = LUA_NOREF;
};

}  // namespace engine
