#include "engine/lua/LuaClassBinder.h"

#include <string>
#include <vector>

#include "engine/lua/LuaArgReader.h"
#include "engine/lua/LuaEnums.h"
#include "engine/lua/LuaObjects.h"
#include "engine/lua/LuaResultWriter.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine::LuaClassBinder {
namespace {

// Every C function below has the same shape: the outer function switches
// ctx.L to the running thread, calls the inner one (where all C++ objects
// live) and raises the pushed message only after the inner one returned.
// Inner functions answer the result count, or -1 with the message on top.
template <int (*Inner)(LuaContext&)>
int Entry(lua_State* L) {
  LuaContext& ctx = LuaContext::FromUpvalue(L, 1);
  lua_State* previous = ctx.L;
  ctx.L = L;
  const int results = Inner(ctx);
  ctx.L = previous;
  if (results < 0) return lua_error(L);
  return results;
}

void PushKeyText(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER) {
    lua_pushvalue(L, index);
    if (lua_type(L, -1) == LUA_TNUMBER) lua_tostring(L, -1);  // converts the copy in place
  } else {
    lua_pushstring(L, luaL_typename(L, index));
  }
}

int PushNilIndexError(lua_State* L) {
  lua_pushliteral(L, "attempt to index ");
  PushKeyText(L, 2);
  lua_pushliteral(L, " on a nil value");
  lua_concat(L, 3);
  return -1;
}

std::string_view KeyView(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TSTRING) return {};
  std::size_t len = 0;
  const char* s = lua_tolstring(L, index, &len);
  return {s, len};
}

Object* SelfOf(lua_State* L) {
  // Only our metatables call these functions, so slot 1 is one of our boxes.
  return *static_cast<Object**>(lua_touserdata(L, 1));
}

// Upvalues: 1 context, 2 member table, 3 ClassInfo*.
int InstanceIndex(LuaContext& ctx) {
  lua_State* L = ctx.L;
  Object* self = SelfOf(L);
  if (!IsAlive(self)) return PushNilIndexError(L);
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(2));
  if (lua_type(L, -1) != LUA_TLIGHTUSERDATA) return 1;  // a method closure or nil
  const auto* field = static_cast<const FieldInfo*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  const int top = lua_gettop(L);
  LuaResultWriter out(ctx);
  if (!field->Get(self, out)) return -1;
  return lua_gettop(L) - top;
}

int InstanceNewIndex(LuaContext& ctx) {
  lua_State* L = ctx.L;
  Object* self = SelfOf(L);
  if (!IsAlive(self)) return PushNilIndexError(L);
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(2));
  if (lua_type(L, -1) == LUA_TLIGHTUSERDATA) {
    const auto* field = static_cast<const FieldInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    LuaArgReader in(ctx, 3, 1);
    LuaResultWriter out(ctx);
    if (field->Set(self, in, out)) return 0;
    if (!field->isReadOnly()) {
      // Name the member: "Test.Kit.Gadget.speed: bad argument #1: ..."
      const std::string name = field->FullName() + ": ";
      lua_pushlstring(L, name.data(), name.size());
      lua_insert(L, -2);
      lua_concat(L, 2);
    }
    return -1;
  }
  const auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(3)));
  lua_pushlstring(L, cls->fullName().data(), cls->fullName().size());
  lua_pushliteral(L, ".");
  PushKeyText(L, 2);
  lua_pushstring(L, lua_isnil(L, -4) ? " is not a field or property" : " is a method and cannot be assigned");
  lua_concat(L, 4);
  return -1;
}

// Class tables. Upvalues: 1 context, 2 ClassInfo*, 3 base class table (or nil).
int ClassIndex(LuaContext& ctx) {
  lua_State* L = ctx.L;
  const auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
  const FieldInfo* field = cls->FindField(KeyView(L, 2));
  if (field != nullptr && field->isStatic() && field->isScriptVisible()) {
    const int top = lua_gettop(L);
    LuaResultWriter out(ctx);
    if (!field->Get(nullptr, out)) return -1;
    return lua_gettop(L) - top;
  }
  if (lua_istable(L, lua_upvalueindex(3))) {
    lua_pushvalue(L, 2);
    lua_gettable(L, lua_upvalueindex(3));
    return 1;
  }
  lua_pushnil(L);
  return 1;
}

int ClassNewIndex(LuaContext& ctx) {
  lua_State* L = ctx.L;
  const auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
  const FieldInfo* field = cls->FindField(KeyView(L, 2));
  if (field != nullptr && field->isStatic()) {
    LuaArgReader in(ctx, 3, 1);
    LuaResultWriter out(ctx);
    return field->Set(nullptr, in, out) ? 0 : -1;
  }
  lua_rawset(L, 1);  // scripts may extend class tables
  return 0;
}

// Methods and constructors. Upvalues: 1 context, 2 MethodInfo*, 3 no-match message.
int CallMethod(LuaContext& ctx) {
  lua_State* L = ctx.L;
  const auto* method = static_cast<const MethodInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
  const int top = lua_gettop(L);
  for (const OverloadInfo& overload : method->overloads()) {
    const int first = overload.isStatic ? 1 : 2;
    LuaArgReader in(ctx, first, top >= first ? top - first + 1 : 0);
    if (!overload.Matches(in)) continue;
    Object* self = overload.isStatic ? nullptr : LuaObjects::To(L, 1);
    LuaResultWriter out(ctx);
    if (!overload.invoke(self, in, out)) return -1;
    return lua_gettop(L) - top;
  }
  lua_pushvalue(L, lua_upvalueindex(3));
  return -1;
}

int CallbackTypeNew(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_settop(L, 1);
  return 1;
}

void PushMethodClosure(LuaContext& ctx, const MethodInfo& method) {
  lua_State* L = ctx.L;
  lua_pushlightuserdata(L, &ctx);
  lua_pushlightuserdata(L, const_cast<MethodInfo*>(&method));
  const std::string message = method.NoMatchMessage();
  lua_pushlstring(L, message.data(), message.size());
  lua_pushcclosure(L, &Entry<&CallMethod>, 3);
}

struct Bound {
  const ClassInfo* info;
  int classTable;  // registry reference
};

// Pass 1: class table with its own methods, New and callback types.
int MakeClassTable(LuaContext& ctx, const ClassInfo& cls) {
  lua_State* L = ctx.L;
  PushPath(L, cls.modulePath());
  lua_getfield(L, -1, cls.name().c_str());
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, cls.name().c_str());
  }
  lua_remove(L, -2);
  for (const auto& method : cls.methods()) {
    PushMethodClosure(ctx, *method);
    lua_setfield(L, -2, method->name().c_str());
  }
  if (cls.constructor() != nullptr) {
    PushMethodClosure(ctx, *cls.constructor());
    lua_setfield(L, -2, "New");
  }
  for (const auto& cb : cls.callbackTypes()) {
    lua_newtable(L);
    const std::string full = cb->FullName();
    lua_pushlstring(L, full.data(), full.size());
    lua_setfield(L, -2, "name");
    lua_pushcfunction(L, &CallbackTypeNew);
    lua_setfield(L, -2, "New");
    lua_setfield(L, -2, cb->name().c_str());
  }
  lua_pushlstring(L, cls.fullName().data(), cls.fullName().size());
  lua_setfield(L, -2, "__name");
  return ctx.MakeRef();
}

int TableOf(const std::vector<int>& tables, const ClassInfo* cls) {
  return cls != nullptr && cls->type() < tables.size() ? tables[cls->type()] : LUA_NOREF;
}

// Pass 2: the class table's metatable and the instance metatable.
void LinkClass(LuaContext& ctx, const ClassInfo& cls, const std::vector<int>& tables) {
  lua_State* L = ctx.L;
  ctx.PushRef(TableOf(tables, &cls));
  const int classTable = lua_gettop(L);

  lua_newtable(L);  // class table metatable
  lua_pushlightuserdata(L, &ctx);
  lua_pushlightuserdata(L, const_cast<ClassInfo*>(&cls));
  const int baseRef = TableOf(tables, cls.base());
  if (baseRef != LUA_NOREF) {
    ctx.PushRef(baseRef);
  } else {
    lua_pushnil(L);
  }
  lua_pushcclosure(L, &Entry<&ClassIndex>, 3);
  lua_setfield(L, -2, "__index");
  lua_pushlightuserdata(L, &ctx);
  lua_pushlightuserdata(L, const_cast<ClassInfo*>(&cls));
  lua_pushcclosure(L, &Entry<&ClassNewIndex>, 2);
  lua_setfield(L, -2, "__newindex");
  lua_setmetatable(L, classTable);

  // Member table, flattened over the class chain; the derived class wins.
  lua_newtable(L);
  const int members = lua_gettop(L);
  for (const ClassInfo* c = &cls; c != nullptr; c = c->base()) {
    const int ownerRef = TableOf(tables, c);
    for (const auto& field : c->fields()) {
      if (!field->isScriptVisible()) continue;
      lua_getfield(L, members, field->name().c_str());
      const bool taken = !lua_isnil(L, -1);
      lua_pop(L, 1);
      if (taken) continue;
      lua_pushlightuserdata(L, const_cast<FieldInfo*>(field.get()));
      lua_setfield(L, members, field->name().c_str());
    }
    for (const auto& method : c->methods()) {
      lua_getfield(L, members, method->name().c_str());
      const bool taken = !lua_isnil(L, -1);
      lua_pop(L, 1);
      if (taken || ownerRef == LUA_NOREF) continue;
      ctx.PushRef(ownerRef);
      lua_getfield(L, -1, method->name().c_str());
      lua_setfield(L, members, method->name().c_str());
      lua_pop(L, 1);
    }
  }

  lua_newtable(L);  // instance metatable
  const int meta = lua_gettop(L);
  LuaObjects::MarkObjectMetatable(L, meta);
  for (auto [name, fn] : {std::pair{"__index", &Entry<&InstanceIndex>}, std::pair{"__newindex", &Entry<&InstanceNewIndex>}}) {
    lua_pushlightuserdata(L, &ctx);
    lua_pushvalue(L, members);
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(&cls));
    lua_pushcclosure(L, fn, 3);
    lua_setfield(L, meta, name);
  }
  lua_pushvalue(L, classTable);
  lua_setfield(L, meta, "class");
  if (cls.type() >= ctx.objectMetaByType.size()) ctx.objectMetaByType.resize(cls.type() + 1, LUA_NOREF);
  ctx.objectMetaByType[cls.type()] = ctx.MakeRef();
  if (cls.type() >= ctx.boundTypes.size()) ctx.boundTypes.resize(cls.type() + 1, false);
  ctx.boundTypes[cls.type()] = true;
  lua_settop(L, classTable - 1);
}

void BindEnum(LuaContext& ctx, const EnumInfo& info) {
  lua_State* L = ctx.L;
  const std::string& full = info.fullName();
  const std::size_t dot = full.rfind('.');
  PushPath(L, dot == std::string::npos ? std::string_view() : std::string_view(full).substr(0, dot));
  LuaEnums::PushEnumTable(ctx, info);
  lua_setfield(L, -2, info.name().c_str());
  lua_pop(L, 1);
}

}  // namespace

void PushPath(lua_State* L, std::string_view path) {
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  while (!path.empty()) {
    const std::size_t dot = path.find('.');
    const std::string_view part = path.substr(0, dot);
    lua_pushlstring(L, part.data(), part.size());
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushlstring(L, part.data(), part.size());
      lua_pushvalue(L, -2);
      lua_rawset(L, -4);
    }
    lua_remove(L, -2);
    path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  }
}

void Bind(LuaContext& ctx, const TypeRegistry& registry) {
  ctx.registry = &registry;
  std::vector<int> tables;
  std::vector<const ClassInfo*> fresh;
  for (const ClassInfo* cls : registry.classes()) {
    const bool bound = cls->type() < ctx.boundTypes.size() && ctx.boundTypes[cls->type()];
    if (cls->type() >= tables.size()) tables.resize(cls->type() + 1, LUA_NOREF);
    if (bound) {
      // Already bound: find its class table again for base links.
      PushPath(ctx.L, cls->modulePath());
      lua_getfield(ctx.L, -1, cls->name().c_str());
      tables[cls->type()] = ctx.MakeRef();
      lua_pop(ctx.L, 1);
      continue;
    }
    tables[cls->type()] = MakeClassTable(ctx, *cls);
    fresh.push_back(cls);
  }
  for (const ClassInfo* cls : fresh) LinkClass(ctx, *cls, tables);
  for (const EnumInfo* e : registry.enums()) {
    if (ctx.enums.find(e->cppKey()) == ctx.enums.end()) BindEnum(ctx, *e);
  }
  for (int ref : tables) {
    if (ref != LUA_NOREF) luaL_unref(ctx.L, LUA_REGISTRYINDEX, ref);
  }
  // Objects pushed before this bind keep their metatable; the types that
  // were resolved to an ancestor's are resolved again on the next push.
  for (std::size_t t = 0; t < ctx.objectMetaByType.size(); ++t) {
    if (t >= ctx.boundTypes.size() || !ctx.boundTypes[t]) ctx.objectMetaByType[t] = LUA_NOREF;
  }
}

}  // namespace engine::LuaClassBinder
