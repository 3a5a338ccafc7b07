/*
 * Reads and writes fields of a Lua table held through a shared registry reference. Each accessor
 * checks that the reference is alive, pushes the table, does a raw access that bypasses
 * metamethods, and restores the stack.
 */
#include "engine/lua/LuaTableRef.h"

#include "engine/lua/LuaArgReader.h"
#include "engine/lua/LuaResultWriter.h"
#include "engine/reflect/Value.h"

namespace engine {

// Anything but a table yields a dead reference; copies share one registry entry.
LuaTableRef LuaTableRef::FromStack(LuaContext& ctx, int index) {
  LuaTableRef t;
  if (lua_type(ctx.L, index) == LUA_TTABLE) t.ref_ = std::make_shared<LuaRegistryRef>(ctx, index);
  return t;
}

bool LuaTableRef::Push() const { return ref_ != nullptr && ref_->Push(); }

bool LuaTableRef::Get(std::string_view key, Value& out) const {
  if (!IsAlive()) return false;
  LuaContext& ctx = *ref_->context();
  Push();
  lua_pushlstring(ctx.L, key.data(), key.size());
  lua_rawget(ctx.L, -2);
  const bool ok = LuaArgReader::ToValue(ctx, -1, out);
  lua_pop(ctx.L, 2);
  return ok;
}

bool LuaTableRef::Set(std::string_view key, const Value& value) const {
  if (!IsAlive()) return false;
  LuaContext& ctx = *ref_->context();
  Push();
  lua_pushlstring(ctx.L, key.data(), key.size());
  LuaResultWriter(ctx).WriteValue(value);
  // The table is at -3, below key and value, and the call pops those two.
  lua_rawset(ctx.L, -3);
  lua_pop(ctx.L, 1);
  return true;
}

LuaFunctionRef LuaTableRef::GetFunction(std::string_view key) const {
  if (!IsAlive()) return {};
  LuaContext& ctx = *ref_->context();
  Push();
  lua_pushlstring(ctx.L, key.data(), key.size());
  lua_rawget(ctx.L, -2);
  // The reference is taken before the pop, while the stack still holds the function.
  LuaFunctionRef f = LuaFunctionRef::FromStack(ctx, -1);
  lua_pop(ctx.L, 2);
  return f;
}

}  // namespace engine
