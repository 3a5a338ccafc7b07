#include "engine/lua/LuaClassBinder.h"

#include <cassert>
#include <string>
#include <vector>

#include "engine/lua/LuaArgReader.h"
#include "engine/lua/LuaBoundary.h"
#include "engine/lua/LuaEnums.h"
#include "engine/lua/LuaObjects.h"
#include "engine/lua/LuaResultWriter.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine::LuaClassBinder {
namespace {

// Every C function below has the same shape: the outer function switches
// ctx.L to the running thread, calls the inner one (where all C++ objects
// live) through LuaBoundary::Guard and raises the pushed message only after
// the inner one returned. Inner functions answer the result count, or -1
// with the message on top.
template <class Inner>
int Enter(LuaContext& ctx, lua_State* L, Inner&& inner) {
  lua_State* previous = ctx.L;
  ctx.L = L;
  const int results = LuaBoundary::Guard(L, inner);
  ctx.L = previous;
  if (results < 0) return lua_error(L);
  return results;
}

template <int (*Inner)(LuaContext&), int kContextUpvalue = 1>
int Entry(lua_State* L) {
  LuaContext& ctx = LuaContext::FromUpvalue(L, kContextUpvalue);
  return Enter(ctx, L, [&ctx] { return Inner(ctx); });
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

// Upvalues of the instance metamethods: 1 member table, 2 context, 3 ClassInfo*.
constexpr int kMembers = 1;
constexpr int kInstanceContext = 2;
constexpr int kInstanceClass = 3;

// A field of a live self: stack 1 self, 2 its LuaFieldBinding.
int ReadField(lua_State* L, const LuaFieldBinding& binding, const LuaObjects::detail::Box& box) {
  LuaContext& ctx = *binding.context;
  return Enter(ctx, L, [&] {
    LuaResultWriter out(ctx);
    const GetterThunk trusted = binding.field->trustedGetter();
    const bool ok = box.boundType == binding.memberClass && trusted != nullptr ? trusted(box.object, out)
                                                                               : binding.field->Get(box.object, out);
    return ok ? 1 : -1;  // a getter writes exactly one value
  });
}

// The hot cases are methods and fields. Self is checked first (ours and
// alive; every member of a dead object reads as an error naming the key), so
// the key is no longer needed and the lookup consumes it. A method hit then
// answers the closure, which trusts this check. No C++ object lives here, so
// the error is raised directly.
int InstanceIndex(lua_State* L) {
  const LuaObjects::detail::Box* box = LuaObjects::IndexBox(L);
  if (box == nullptr) {
    PushNilIndexError(L);
    return lua_error(L);
  }
  lua_rawget(L, lua_upvalueindex(kMembers));
  if (lua_type(L, -1) == LUA_TLIGHTUSERDATA)
    return ReadField(L, *static_cast<const LuaFieldBinding*>(lua_touserdata(L, -1)), *box);
  return 1;  // a method closure, or nil for unknown members
}

// Stack: 1 self, 2 key, 3 value, 4 the key's entry in the member table (not a field).
int InstanceNewIndexSlow(LuaContext& ctx) {
  lua_State* L = ctx.L;
  if (!IsAlive(LuaObjects::To(L, 1))) return PushNilIndexError(L);
  const auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(kInstanceClass)));
  const bool unknown = lua_isnil(L, 4);
  lua_pushlstring(L, cls->fullName().data(), cls->fullName().size());
  lua_pushliteral(L, ".");
  PushKeyText(L, 2);
  lua_pushstring(L, unknown ? " is not a field or property" : " is a method and cannot be assigned");
  lua_concat(L, 4);
  return -1;
}

// `ofClass`: self is alive and of the class, so the trusted setter may run.
int WriteFieldInner(LuaContext& ctx, const FieldInfo& field, Object* self, bool ofClass) {
  lua_State* L = ctx.L;
  LuaArgReader in(ctx, 3, 1);
  LuaResultWriter out(ctx);
  const Thunk trusted = field.trustedSetter();
  if (ofClass && trusted != nullptr ? trusted(self, in, out) : field.Set(self, in, out)) return 0;
  if (!field.isReadOnly()) {
    // Name the member: "Test.Kit.Gadget.speed: bad argument #1: ..."
    const std::string name = field.FullName() + ": ";
    lua_pushlstring(L, name.data(), name.size());
    lua_insert(L, -2);
    lua_concat(L, 2);
  }
  return -1;
}

// A field: stack 1 self, 2 key, 3 value, 4 its LuaFieldBinding.
int WriteField(lua_State* L, const LuaFieldBinding& binding) {
  LuaContext& ctx = *binding.context;
  return Enter(ctx, L, [&] {
    bool ofClass = false;
    Object* self = LuaObjects::FieldSelf(L, binding.memberClass, ofClass);
    return IsAlive(self) ? WriteFieldInner(ctx, *binding.field, self, ofClass) : PushNilIndexError(L);
  });
}

int InstanceNewIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(kMembers));
  if (lua_type(L, -1) == LUA_TLIGHTUSERDATA)
    return WriteField(L, *static_cast<const LuaFieldBinding*>(lua_touserdata(L, -1)));
  return Entry<&InstanceNewIndexSlow, kInstanceContext>(L);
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

// Methods and constructors. Upvalues: 1 LuaMethodBinding*, 2 no-match message.
constexpr int kMethodBinding = 1;
constexpr int kNoMatchMessage = 2;

// Resolves the overload the way the registry does.
int CallResolved(LuaContext& ctx, const MethodInfo& method, int top, Object* self) {
  lua_State* L = ctx.L;
  for (const OverloadInfo& overload : method.overloads()) {
    const int first = overload.isStatic ? 1 : 2;
    LuaArgReader in(ctx, first, top >= first ? top - first + 1 : 0);
    if (!overload.Matches(in)) continue;
    LuaResultWriter out(ctx);
    if (!overload.invoke(overload.isStatic ? nullptr : self, in, out)) return -1;
    return lua_gettop(L) - top;
  }
  lua_pushvalue(L, lua_upvalueindex(kNoMatchMessage));
  return -1;
}

// The direct path of a single static overload (see CallMethod).
int CallStatic(LuaContext& ctx, const LuaMethodBinding& binding, int top) {
  lua_State* L = ctx.L;
  if (top != binding.arity) return CallResolved(ctx, *binding.method, top, nullptr);
  LuaArgReader in(ctx, 1, top);
  LuaResultWriter out(ctx);
  if (binding.direct->invoke(nullptr, in, out)) return lua_gettop(L) - top;
  if (in.readFailed()) {
    lua_settop(L, top);
    lua_pushvalue(L, lua_upvalueindex(kNoMatchMessage));
  }
  return -1;
}

// The direct path of a single overload: the thunk reads the arguments
// without matching them first; an argument that does not read means no
// overload fits, so the thunk's message gives way to the no-match one.
int CallMethod(LuaContext& ctx, const LuaMethodBinding& binding) {
  lua_State* L = ctx.L;
  const int top = lua_gettop(L);
  const OverloadInfo* direct = binding.direct;
  if (direct != nullptr && direct->isStatic) return CallStatic(ctx, binding, top);
  Object* self = LuaObjects::To(L, 1);
  if (direct == nullptr || top - 1 != binding.arity || !IsAlive(self))
    return CallResolved(ctx, *binding.method, top, self);
  LuaArgReader in(ctx, 2, binding.arity);
  LuaResultWriter out(ctx);
  if (direct->invoke(self, in, out)) return lua_gettop(L) - top;
  if (in.readFailed()) {
    lua_settop(L, top);
    lua_pushvalue(L, lua_upvalueindex(kNoMatchMessage));
  } else if (!TypeIds::IsA(self->GetTypeId(), binding.owner)) {
    // The thunk refused self before reading or running anything: resolve as
    // the registry does, so the text is the same as without the direct path.
    lua_settop(L, top);
    return CallResolved(ctx, *binding.method, top, self);
  }
  return -1;
}

// The entry of every method closure (same shape as Entry).
int MethodEntry(lua_State* L) {
  const auto& binding = *static_cast<const LuaMethodBinding*>(lua_touserdata(L, lua_upvalueindex(kMethodBinding)));
  LuaContext& ctx = *binding.context;
  return Enter(ctx, L, [&] { return CallMethod(ctx, binding); });
}

// A trusted closure's call once self is proved: no self check, no matching.
int CallTrusted(LuaContext& ctx, const LuaMethodBinding& binding, Object* self) {
  lua_State* L = ctx.L;
  const int top = lua_gettop(L);
  if (top - 1 != binding.arity) return CallResolved(ctx, *binding.method, top, self);
  LuaArgReader in(ctx, 2, binding.arity);
  LuaResultWriter out(ctx);
  if (binding.direct->invokeTrusted(self, in, out)) {
    // A registered overload writes exactly one value unless it returns void.
    assert(lua_gettop(L) - top == binding.results);
    return binding.results;
  }
  if (in.readFailed()) {
    lua_settop(L, top);
    lua_pushvalue(L, lua_upvalueindex(kNoMatchMessage));
  }
  return -1;
}

// The entry of the closures in member tables. Reached through the class's
// own __index, self was proved there and is trusted; called on its own
// (`local f = obj.Method; f(other)`) it takes MethodEntry's checked path.
int TrustedMethodEntry(lua_State* L) {
  const auto& binding = *static_cast<const LuaMethodBinding*>(lua_touserdata(L, lua_upvalueindex(kMethodBinding)));
  Object* self = LuaObjects::TrustedSelf(L, binding.memberClass);
  if (self == nullptr) return MethodEntry(L);
  LuaContext& ctx = *binding.context;
  return Enter(ctx, L, [&] { return CallTrusted(ctx, binding, self); });
}

int CallbackTypeNew(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_settop(L, 1);
  return 1;
}

// A method with one fixed-arity overload whose parameters read exactly as
// they are accepted, and (for instance overloads) whose owner is known.
const OverloadInfo* DirectOverload(const MethodInfo& method) {
  if (method.overloads().size() != 1) return nullptr;
  const OverloadInfo& overload = method.overloads().front();
  if (overload.variadic || (!overload.isStatic && method.owner() == nullptr)) return nullptr;
  for (const ParamInfo& param : overload.params) {
    if (!LuaArgReader::ReadsLikeAccepts(param.type.kind)) return nullptr;
  }
  return &overload;
}

// `memberClass` != kNoType: the trusted closure for that class's member
// table (the caller made sure the method has a direct instance overload).
void PushMethodClosure(LuaContext& ctx, const MethodInfo& method, TypeId memberClass = kNoType) {
  lua_State* L = ctx.L;
  LuaMethodBinding& binding = ctx.methodBindings.emplace_back();
  binding.context = &ctx;
  binding.method = &method;
  binding.direct = DirectOverload(method);
  binding.owner = method.owner() != nullptr ? method.owner()->type() : kNoType;
  binding.memberClass = memberClass;
  binding.arity = binding.direct != nullptr ? static_cast<int>(binding.direct->params.size()) : 0;
  binding.results = binding.direct != nullptr && binding.direct->result.kind != ValueKind::Nil ? 1 : 0;
  lua_pushlightuserdata(L, &binding);
  const std::string message = method.NoMatchMessage();
  lua_pushlstring(L, message.data(), message.size());
  lua_pushcclosure(L, memberClass != kNoType ? &TrustedMethodEntry : &MethodEntry, 2);
}

// Instance methods that skip matching may skip the self check too.
bool CanTrustSelf(const MethodInfo& method) {
  const OverloadInfo* direct = DirectOverload(method);
  return direct != nullptr && !direct->isStatic && direct->invokeTrusted != nullptr;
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
      ctx.fieldBindings.push_back({&ctx, field.get(), cls.type()});
      lua_pushlightuserdata(L, &ctx.fieldBindings.back());
      lua_setfield(L, members, field->name().c_str());
    }
    for (const auto& method : c->methods()) {
      lua_getfield(L, members, method->name().c_str());
      const bool taken = !lua_isnil(L, -1);
      lua_pop(L, 1);
      if (taken || ownerRef == LUA_NOREF) continue;
      if (CanTrustSelf(*method)) {
        PushMethodClosure(ctx, *method, cls.type());
      } else {
        ctx.PushRef(ownerRef);
        lua_getfield(L, -1, method->name().c_str());
        lua_remove(L, -2);
      }
      lua_setfield(L, members, method->name().c_str());
    }
  }

  lua_newtable(L);  // instance metatable
  const int meta = lua_gettop(L);
  LuaObjects::MarkObjectMetatable(L, meta);
  for (auto [name, fn] : {std::pair{"__index", &InstanceIndex},
                          std::pair{"__newindex", &InstanceNewIndex}}) {
    lua_pushvalue(L, members);
    lua_pushlightuserdata(L, &ctx);
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(&cls));
    lua_pushcclosure(L, fn, 3);
    lua_setfield(L, meta, name);
  }
  lua_pushvalue(L, classTable);
  lua_setfield(L, meta, "class");
  if (cls.type() >= ctx.objectMetaByType.size()) ctx.objectMetaByType.resize(cls.type() + 1, LUA_NOREF);
  ctx.objectMetaByType[cls.type()] = ctx.MakeRef();
  if (cls.type() >= ctx.metaClassByType.size()) ctx.metaClassByType.resize(cls.type() + 1, kNoType);
  ctx.metaClassByType[cls.type()] = cls.type();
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
