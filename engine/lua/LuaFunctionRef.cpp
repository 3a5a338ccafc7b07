/*
 * Lets host code keep a Lua function and call it later. FromStack takes the registry reference,
 * PCall pushes the function and its arguments, runs them protected and converts what comes back
 * into Values, and Release gives up this copy's share. Every use depends on the registry reference
 * being alive, so a handle that outlives its Lua state merely answers false.
 */
#include "engine/lua/LuaFunctionRef.h"

#include "engine/lua/LuaArgReader.h"
#include "engine/lua/LuaResultWriter.h"
#include "engine/reflect/Value.h"

namespace engine {

// Anything but a function gives an empty reference: id 0, IsAlive() false, and PCall answers false
// without touching the stack.
LuaFunctionRef LuaFunctionRef::FromStack(LuaContext& ctx, int index) {
  LuaFunctionRef f;
  if (lua_type(ctx.L, index) != LUA_TFUNCTION) return f;
  f.ref_ = std::make_shared<LuaRegistryRef>(ctx, index);
  f.id_ = ctx.FunctionId(index);
  return f;
}

bool LuaFunctionRef::Push() const { return ref_ != nullptr && ref_->Push(); }

// On failure `results` keeps its old content, since it is cleared after the call has succeeded.
// Passing nullptr discards the return values.
bool LuaFunctionRef::PCall(std::span<const Value> args, std::vector<Value>* results) const {
  // This check is what makes the dereference of context() below valid, and why the result of
  // Push() can be ignored.
  if (!IsAlive()) return false;
  LuaContext& ctx = *ref_->context();
  lua_State* L = ctx.L;
  const int base = lua_gettop(L);
  // Room for the function, its arguments and one spare slot; the Lua C API does not grow the stack
  // by itself when values are pushed.
  if (!lua_checkstack(L, static_cast<int>(args.size()) + 2)) return false;
  Push();
  // Without a list slot the writer leaves each value on the stack, which puts the arguments in
  // call order above the function.
  LuaResultWriter push(ctx);
  for (const Value& v : args) push.WriteValue(v);
  if (!ctx.ProtectedCall(static_cast<int>(args.size()), LUA_MULTRET)) return false;
  const int top = lua_gettop(L);
  if (results != nullptr) {
    results->clear();
    // The results replace the function and its arguments. With base 5 and two arguments, the
    // function sat at 6 and the arguments at 7 and 8; three results then occupy 6 to 8.
    for (int slot = base + 1; slot <= top; ++slot) {
      Value v;
      LuaArgReader::ToValue(ctx, slot, v);
      results->push_back(std::move(v));
    }
  }
  // Drops the results, so a successful call leaves the stack as high as it found it.
  lua_settop(L, base);
  return true;
}

// Affects this copy alone; other copies still share the registry reference and can go on calling
// the function.
void LuaFunctionRef::Release() {
  ref_.reset();
  id_ = 0;
}

}  // namespace engine
