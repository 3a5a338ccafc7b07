#include "host/luaservices/LuaTableArgs.h"

#include "engine/lua/LuaArgReader.h"
#include "engine/lua/LuaResultWriter.h"

namespace Corvane {

bool LuaTableArgs::Read(engine::ArgReader& in, int index, engine::LuaTableRef& out) {
  auto* lua = dynamic_cast<engine::LuaArgReader*>(&in);
  engine::LuaContext* ctx = lua != nullptr ? &lua->context() : nullptr;
  const int slot = lua != nullptr ? lua->Slot(index) : 0;
  if (ctx == nullptr || slot == 0 || slot > lua_gettop(ctx->L)) {
    // Not from Lua: only a missing value (nil) can be read.
    out = engine::LuaTableRef();
    return in.KindAt(index) == engine::ValueKind::Nil;
  }
  const int type = lua_type(ctx->L, slot);
  if (type == LUA_TNIL) {
    out = engine::LuaTableRef();
    return true;
  }
  if (type != LUA_TTABLE) return false;
  out = engine::LuaTableRef::FromStack(*ctx, slot);
  return true;
}

void LuaTableArgs::Write(engine::ResultWriter& out, const engine::LuaTableRef& table) {
  // A table belongs to one state: it crosses only into that state.
  auto* lua = dynamic_cast<engine::LuaResultWriter*>(&out);
  if (lua != nullptr && table.IsAlive() && table.context() == &lua->context() && table.Push()) {
    return;  // the getter's one result is the pushed table
  }
  out.WriteNil();
}

}  // namespace Corvane
