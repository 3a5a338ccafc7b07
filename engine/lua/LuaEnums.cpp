/*
 * Represents enumeration values in Lua as small tables holding an integer and, where known, a
 * name. Each enumeration has one metatable, which identifies its values, and one cache, which
 * gives a number the same table each time, so plain == works on them. PushEnumTable must run first
 * for an enumeration: it makes both, and until then PushValue falls back to bare integers. Reading
 * takes either a number or a value table.
 */
#include "engine/lua/LuaEnums.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/reflect/EnumInfo.h"

namespace engine::LuaEnums {
namespace {

// Only the address matters: a metatable holding this pointer in slot 2 belongs to an enumeration
// value.
const char kEnumTag = 0;

// The cast is undefined outside the int32 range, so the checks come first: 2147483648 fails the
// range test, 2.5 and NaN fail the floor test. A string such as "3" is refused by its type.
bool IntegralInt32(lua_State* L, int index, std::int32_t& out) {
  if (lua_type(L, index) != LUA_TNUMBER) return false;
  const lua_Number n = lua_tonumber(L, index);
  if (std::floor(n) != n || n < std::numeric_limits<std::int32_t>::min() ||
      n > std::numeric_limits<std::int32_t>::max())
    return false;
  out = static_cast<std::int32_t>(n);
  return true;
}

// Upvalues of the enumeration functions: 1 context, 2 EnumInfo*.
const EnumInfo& InfoUpvalue(lua_State* L) {
  return *static_cast<const EnumInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
}

int IntToEnum(lua_State* L) {
  LuaContext& ctx = LuaContext::FromUpvalue(L, 1);
  const EnumInfo& info = InfoUpvalue(L);
  std::int32_t value;
  if (!IntegralInt32(L, 1, value)) {
    lua_pushnil(L);
    return 1;
  }
  PushValue(ctx, info.cppKey(), value);
  return 1;
}

int CheckType(lua_State* L) {
  std::int32_t value;
  lua_pushboolean(L, InfoOf(L, 1, value) == &InfoUpvalue(L));
  return 1;
}

int PushEnum(lua_State* L) {
  LuaContext& ctx = LuaContext::FromUpvalue(L, 1);
  const EnumInfo& info = InfoUpvalue(L);
  std::int32_t value;
  if (Read(ctx, 1, info.cppKey(), value)) {
    PushValue(ctx, info.cppKey(), value);
  } else {
    lua_pushnil(L);
  }
  return 1;
}

int RefuseAssignment(lua_State* L) {
  const EnumInfo& info = InfoUpvalue(L);
  lua_pushlstring(L, info.fullName().data(), info.fullName().size());
  lua_pushliteral(L, ".");
  lua_pushvalue(L, 2);
  lua_pushliteral(L, " is read-only");
  lua_concat(L, 4);
  return lua_error(L);
}

int ValueToString(lua_State* L) {
  lua_getfield(L, 1, "name");
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_getfield(L, 1, "value");
    lua_pushstring(L, lua_tostring(L, -1));
  }
  return 1;
}

int ValueToInt(lua_State* L) {
  std::int32_t value = 0;
  if (InfoOf(L, 1, value) == nullptr) return 0;
  lua_pushinteger(L, value);
  return 1;
}

int ValueLess(lua_State* L) {
  std::int32_t a = 0, b = 0;
  InfoOf(L, 1, a);
  InfoOf(L, 2, b);
  lua_pushboolean(L, a < b);
  return 1;
}

int ValueLessEqual(lua_State* L) {
  std::int32_t a = 0, b = 0;
  InfoOf(L, 1, a);
  InfoOf(L, 2, b);
  lua_pushboolean(L, a <= b);
  return 1;
}

// Both pointers are stored raw, so the context and the EnumInfo must outlive the closure; their
// order is the one FromUpvalue and InfoUpvalue rely on.
void PushClosure(LuaContext& ctx, const EnumInfo& info, lua_CFunction fn) {
  lua_pushlightuserdata(ctx.L, &ctx);
  lua_pushlightuserdata(ctx.L, const_cast<EnumInfo*>(&info));
  lua_pushcclosure(ctx.L, fn, 2);
}

// Value metatable: [1] EnumInfo*, [2] tag; methods through __index.
void PushValueMeta(LuaContext& ctx, const EnumInfo& info) {
  lua_State* L = ctx.L;
  lua_newtable(L);
  lua_pushlightuserdata(L, const_cast<EnumInfo*>(&info));
  lua_rawseti(L, -2, 1);
  lua_pushlightuserdata(L, const_cast<char*>(&kEnumTag));
  lua_rawseti(L, -2, 2);
  lua_newtable(L);
  lua_pushcfunction(L, &ValueToInt);
  lua_setfield(L, -2, "ToInt");
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, &ValueToString);
  lua_setfield(L, -2, "__tostring");
  lua_pushcfunction(L, &ValueLess);
  lua_setfield(L, -2, "__lt");
  lua_pushcfunction(L, &ValueLessEqual);
  lua_setfield(L, -2, "__le");
}

}  // namespace

// Answers null and leaves `value` untouched for anything but an enumeration value; the stack is
// balanced on each path.
const EnumInfo* InfoOf(lua_State* L, int index, std::int32_t& value) {
  if (lua_type(L, index) != LUA_TTABLE || !lua_getmetatable(L, index)) return nullptr;
  lua_rawgeti(L, -1, 2);
  const bool isEnum = lua_touserdata(L, -1) == &kEnumTag;
  lua_pop(L, 1);
  if (!isEnum) {
    lua_pop(L, 1);
    return nullptr;
  }
  lua_rawgeti(L, -1, 1);
  const auto* info = static_cast<const EnumInfo*>(lua_touserdata(L, -1));
  lua_pop(L, 2);
  lua_pushliteral(L, "value");
  // Pushing the key shifted a relative index by one, so -1 becomes -2; an absolute one still fits.
  lua_rawget(L, index < 0 ? index - 1 : index);
  value = static_cast<std::int32_t>(lua_tointeger(L, -1));
  lua_pop(L, 1);
  return info;
}

void PushEnumTable(LuaContext& ctx, const EnumInfo& info) {
  lua_State* L = ctx.L;
  LuaContext::EnumRefs& refs = ctx.enums[info.cppKey()];
  if (refs.valueMeta == LUA_NOREF) {
    PushValueMeta(ctx, info);
    refs.valueMeta = ctx.MakeRef();
    lua_newtable(L);
    refs.cache = ctx.MakeRef();
  }
  lua_newtable(L);  // the enumeration table
  lua_newtable(L);  // its metatable
  lua_newtable(L);  // the named values (read through __index)
  // PushValue needs the cache made above. Entries with equal numbers share one value table, whose
  // name is whatever NameOf answers.
  for (const EnumInfo::Entry& e : info.entries()) {
    PushValue(ctx, info.cppKey(), e.value);
    lua_setfield(L, -2, e.name.c_str());
  }
  // Set after the entries, so these three functions win over an entry of the same name.
  PushClosure(ctx, info, &IntToEnum);
  lua_setfield(L, -2, "IntToEnum");
  PushClosure(ctx, info, &CheckType);
  lua_setfield(L, -2, "CheckType");
  PushClosure(ctx, info, &PushEnum);
  lua_setfield(L, -2, "Push");
  lua_setfield(L, -2, "__index");
  // The enumeration table itself stays empty, so each ordinary assignment reaches this handler.
  PushClosure(ctx, info, &RefuseAssignment);
  lua_setfield(L, -2, "__newindex");
  lua_setmetatable(L, -2);
}

void PushValue(LuaContext& ctx, const void* enumKey, std::int32_t value) {
  lua_State* L = ctx.L;
  auto it = ctx.enums.find(enumKey);
  if (it == ctx.enums.end()) {
    lua_pushinteger(L, value);
    return;
  }
  ctx.PushRef(it->second.cache);
  lua_rawgeti(L, -1, value);
  if (!lua_isnil(L, -1)) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  lua_createtable(L, 0, 2);
  lua_pushinteger(L, value);
  lua_setfield(L, -2, "value");
  ctx.PushRef(it->second.valueMeta);
  lua_rawgeti(L, -1, 1);
  const auto* info = static_cast<const EnumInfo*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  lua_setmetatable(L, -2);
  const std::string_view name = info->NameOf(value);
  if (!name.empty()) {
    lua_pushlstring(L, name.data(), name.size());
    lua_setfield(L, -2, "name");
  }
  // The stack is now cache, value, copy: the copy is stored in the cache at -3, then the cache is
  // removed and the value stays on top. The cache is not weak, so it keeps the value alive.
  lua_pushvalue(L, -1);
  lua_rawseti(L, -3, value);
  lua_remove(L, -2);
}

// Any int32 passes, named or not; a value table must come from the same enumeration.
bool Accepts(LuaContext& ctx, int index, const void* enumKey) {
  std::int32_t value;
  if (IntegralInt32(ctx.L, index, value)) return true;
  const EnumInfo* info = InfoOf(ctx.L, index, value);
  return info != nullptr && info->cppKey() == enumKey;
}

// When the answer is false `out` may hold another enumeration's number, so use it only after true.
bool Read(LuaContext& ctx, int index, const void* enumKey, std::int32_t& out) {
  if (IntegralInt32(ctx.L, index, out)) return true;
  const EnumInfo* info = InfoOf(ctx.L, index, out);
  return info != nullptr && info->cppKey() == enumKey;
}

}  // namespace engine::LuaEnums
