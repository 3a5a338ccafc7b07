/*
 * Lets host code call a Lua function through the engine's generic callback interface. Invoke reads
 * the host arguments as Values, pushes them, makes a protected call and hands the returned values
 * to the result writer. PushFunction goes the other way and gives a script its original function
 * back instead of a wrapper around a wrapper. Both depend on the registry reference, which stops
 * working when the Lua state is gone.
 */
#include "engine/lua/LuaScriptCallable.h"

#include "engine/lua/LuaArgReader.h"
#include "engine/lua/LuaResultWriter.h"
#include "engine/reflect/Value.h"

namespace engine {

Ref<LuaScriptCallable> LuaScriptCallable::Wrap(LuaContext& ctx, int index) {
  return MakeRef<LuaScriptCallable>(ctx, index);
}

bool LuaScriptCallable::PushFunction(LuaContext& ctx, ScriptCallable* callable) {
  // The type test must precede the static_cast, as other kinds of callable can arrive here.
  if (callable == nullptr || !callable->Is<LuaScriptCallable>()) return false;
  auto* lua = static_cast<LuaScriptCallable*>(callable);
  // A function can be pushed only into the state that owns it. A released one has a null context
  // and fails here too.
  if (lua->function_.context() != &ctx) return false;
  return lua->function_.Push();
}

bool LuaScriptCallable::SameFunction(const ScriptCallable& other) const {
  // The same wrapper equals itself even after its function was released; two different wrappers
  // need a live function each.
  if (this == &other) return true;
  if (!other.Is<LuaScriptCallable>()) return false;
  const auto& lua = static_cast<const LuaScriptCallable&>(other);
  LuaContext* ctx = function_.context();
  // Values of different states cannot be compared on one stack, so differing contexts count as
  // different functions.
  if (ctx == nullptr || lua.function_.context() != ctx) return false;
  lua_State* L = ctx->L;
  if (!lua_checkstack(L, 2)) return false;
  function_.Push();
  lua.function_.Push();
  // Raw equality compares function identity, so two closures made by the same source code are not
  // equal.
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same;
}

// Failures are reported through `results` and a false answer, so no Lua error passes through the
// calling host code.
bool LuaScriptCallable::Invoke(ArgReader& args, ResultWriter& results) {
  LuaContext* ctx = function_.context();
  if (ctx == nullptr) {
    results.Error("the Lua function was released");
    return false;
  }
  lua_State* L = ctx->L;
  const int base = lua_gettop(L);
  const int count = args.Count();
  // One slot for the function, `count` for the arguments and one spare.
  if (!lua_checkstack(L, count + 2)) {
    results.Error("Lua stack overflow");
    return false;
  }
  function_.Push();
  LuaResultWriter push(*ctx);
  for (int i = 0; i < count; ++i) {
    Value v;
    args.ReadValue(i, v);
    push.WriteValue(v);
  }
  if (!ctx->ProtectedCall(count, LUA_MULTRET)) {
    // Puts the stack back to its height at entry before the error is reported.
    lua_settop(L, base);
    results.Error("Lua callback failed");
    return false;
  }
  const int top = lua_gettop(L);
  // Results start where the function was pushed, at base + 1, and are written in the order Lua
  // returned them. A function that returns nothing makes the range empty.
  for (int slot = base + 1; slot <= top; ++slot) {
    Value v;
    LuaArgReader::ToValue(*ctx, slot, v);
    results.WriteValue(v);
  }
  lua_settop(L, base);
  return true;
}

}  // namespace engine
