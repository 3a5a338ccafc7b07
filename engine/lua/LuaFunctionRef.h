#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/lua/LuaRegistryRef.h"

namespace engine {

class Value;

// A reference to a Lua function held by host code (event handlers, the
// script entry points). Copies share one registry reference; the function
// is released when the last copy is released or destroyed.
class LuaFunctionRef {
 public:
  LuaFunctionRef() = default;
  // References the value at `index` of the running thread if it is a function.
  static LuaFunctionRef FromStack(LuaContext& ctx, int index);

  // True while the state lives and the reference was not released.
  bool IsAlive() const noexcept { return ref_ != nullptr && ref_->IsAlive(); }
  // Stable per function object: two references to one function share it.
  int id() const noexcept { return id_; }
  // Pushes the function; false (nothing pushed) when not alive.
  bool Push() const;
  // Protected call; errors are logged with their traceback and answer false.
  bool PCall(std::span<const Value> args = {}, std::vector<Value>* results = nullptr) const;
  void Release();

 private:
  std::shared_ptr<LuaRegistryRef> ref_;
  int id_ = 0;
};

}  // namespace engine
