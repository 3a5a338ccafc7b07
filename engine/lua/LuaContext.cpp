#include "engine/lua/LuaContext.h"

#include <string>

#include "engine/core/Debug.h"
#include "engine/lua/LuaAllocator.h"

namespace engine {
namespace {

// Message handler: the error text followed by the Lua traceback.
int Traceback(lua_State* L) {
  if (lua_type(L, 1) != LUA_TSTRING && lua_type(L, 1) != LUA_TNUMBER) {
    lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    lua_replace(L, 1);
  }
  lua_getglobal(L, "debug");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_settop(L, 1);
    return 1;
  }
  lua_getfield(L, -1, "traceback");
  if (!lua_isfunction(L, -1)) {
    lua_settop(L, 1);
    return 1;
  }
  lua_pushvalue(L, 1);
  // Level 1 is this handler, so level 2 starts the trace at the function that raised the error.
  lua_pushinteger(L, 2);
  lua_call(L, 2, 1);
  return 1;
}

}  // namespace

LuaContext::LuaContext(lua_State* state) : L(state), mainL(state), handle(std::make_shared<LuaStateHandle>()) {
  handle->L = state;
  handle->context = this;
  for (int& ref : mathMeta) ref = LUA_NOREF;
}

LuaContext::~LuaContext() {
  handle->L = nullptr;
  handle->context = nullptr;
}

bool LuaContext::ProtectedCall(int nargs, int nresults) {
  const int functionSlot = lua_gettop(L) - nargs;
  lua_pushcfunction(L, &Traceback);
  lua_insert(L, functionSlot);
  int status = 0;
  {
    LuaAllocator::Enforce limit(LuaAllocator::Of(L));
    status = lua_pcall(L, nargs, nresults, functionSlot);
  }
  lua_remove(L, functionSlot);
  if (status == 0) return true;
  // What the script hoarded is garbage now; collect it at once so the
  // state is back under its limit before the host pushes anything.
  if (status == LUA_ERRMEM) lua_gc(L, LUA_GCCOLLECT, 0);
  std::size_t len = 0;
  const char* text = lua_tolstring(L, -1, &len);
  std::string message = text != nullptr ? std::string(text, len) : std::string("(non-string error)");
  lua_pop(L, 1);
  Debug::LogError(message);
  return false;
}

int LuaContext::FunctionId(int index) {
  index = index < 0 ? lua_gettop(L) + index + 1 : index;
  if (functionIds == LUA_NOREF) {
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    functionIds = MakeRef();
  }
  PushRef(functionIds);
  lua_pushvalue(L, index);
  lua_rawget(L, -2);
  // A missing entry is nil and reads as 0, which no function owns since ids start at 1.
  int id = static_cast<int>(lua_tointeger(L, -1));
  lua_pop(L, 1);
  if (id == 0) {
    id = nextFunctionId++;
    lua_pushvalue(L, index);
    lua_pushinteger(L, id);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
  return id;
}

}  // namespace engine
