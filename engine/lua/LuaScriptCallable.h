#pragma once

#include "engine/core/Ref.h"
#include "engine/lua/LuaRegistryRef.h"
#include "engine/reflect/ScriptCallable.h"

namespace engine {

// A Lua function handed to a host member that expects a callback. The host
// holds it through Callback<Sig>; when the holder is replaced or cleared the
// last reference goes and the function is released to Lua's collector.
class LuaScriptCallable final : public ScriptCallable {
  ENGINE_OBJECT(LuaScriptCallable, ScriptCallable)

 public:
  // Wraps the function at `index` of the running thread.
  static Ref<LuaScriptCallable> Wrap(LuaContext& ctx, int index);
  // Pushes the wrapped function when `callable` is one of this state's; false otherwise.
  static bool PushFunction(LuaContext& ctx, ScriptCallable* callable);

  LuaScriptCallable(LuaContext& ctx, int index) : function_(ctx, index) {}

  // Calls the function in protected mode; a Lua error is logged with its
  // traceback and reported through results.Error.
  bool Invoke(ArgReader& args, ResultWriter& results) override;
  bool IsFunctionAlive() const noexcept { return function_.IsAlive(); }
  // The same Lua function of the same state (raw equality).
  bool SameFunction(const ScriptCallable& other) const override;

 private:
  LuaRegistryRef function_;
};

}  // namespace engine
