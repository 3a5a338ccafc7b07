/*
 * Moves host objects into Lua and back, tying each userdata's lifetime to one reference on its
 * object. Init must come first, since it creates the weak cache and the fallback metatable that
 * Push relies on. Push reuses a cached userdata or builds a sealed one with the metatable of the
 * nearest bound class, and CollectBox gives the reference back when Lua collects it. An object may
 * be destroyed while its userdata lives on, so code that gets a pointer from To must still test
 * that it is alive.
 */
#include "engine/lua/LuaObjects.h"

#include <cstdint>
#include <cstdio>
#include <random>

#include "engine/reflect/TypeRegistry.h"

namespace engine::LuaObjects {

namespace {

// Fills the word from random_device one unsigned at a time; with a 64-bit uintptr_t and 32-bit
// unsigned that is two draws. The final `| 1` keeps the secret from being zero, so a seal always
// differs from the plain address.
std::uintptr_t MakeSecret() {
  std::random_device device;
  std::uintptr_t s = 0;
  for (std::size_t i = 0; i < sizeof s / sizeof(unsigned); ++i) s = (s << (8 * sizeof(unsigned))) ^ device();
  return s | 1;
}

}  // namespace

const std::uintptr_t detail::kSecret = MakeSecret();
const detail::Box* detail::gIndexedBox = nullptr;

namespace {
using detail::Box;
using detail::BoxAt;
using detail::SealOf;

// Its address is the tag, not its value, so it has to stay a single static object.
const char kObjectTag = 0;

int CollectBox(lua_State* L) {
  Box* box = BoxAt(L, 1);
  // Must happen while the box memory is still valid; otherwise a later userdata at the same
  // address could pass for the one already proved by IndexBox.
  if (box == detail::gIndexedBox) detail::gIndexedBox = nullptr;
  if (box != nullptr && box->object != nullptr) {
    Object* object = box->object;
    // Cleared before Release, so a second finalizer call, or code reached from Release, finds no
    // object here and cannot release it twice.
    box->object = nullptr;
    object->Release();
  }
  return 0;
}

// An object named "Door" of type "GameObject" with instance id 12 prints as "Door
// (GameObject#12)". Destroyed objects print "null".
int BoxToString(lua_State* L) {
  Object* o = To(L, 1);
  if (!IsAlive(o)) {
    lua_pushliteral(L, "null");
    return 1;
  }
  char id[32];
  std::snprintf(id, sizeof id, "#%d", o->GetInstanceID());
  lua_pushlstring(L, o->name().data(), o->name().size());
  lua_pushliteral(L, " (");
  const std::string_view type = TypeIds::NameOf(o->GetTypeId());
  lua_pushlstring(L, type.data(), type.size());
  lua_pushstring(L, id);
  lua_pushliteral(L, ")");
  // Joins the five pieces pushed above; adding or removing a piece means changing this count.
  lua_concat(L, 5);
  return 1;
}

// The instance metatable for `type`: the one of the nearest registered
// class, which `bound` names (kNoType for the generic one).
int MetaFor(LuaContext& ctx, TypeId type, TypeId& bound) {
  // Answered from the cache after the first object of a type, so the walk up the base classes is
  // not repeated for each push.
  if (type < ctx.objectMetaByType.size() && ctx.objectMetaByType[type] != LUA_NOREF) {
    bound = ctx.metaClassByType[type];
    return ctx.objectMetaByType[type];
  }
  int ref = ctx.genericObjectMeta;
  bound = kNoType;
  if (ctx.registry != nullptr) {
    // Nearest class first, starting with the type itself. If type 40 is unbound and its base 12 is
    // bound, the box gets 12's metatable and `bound` becomes 12. Without a bound ancestor the
    // generic metatable stays selected.
    for (TypeId t = type; t != kNoType; t = TypeIds::BaseOf(t)) {
      if (t < ctx.boundTypes.size() && ctx.boundTypes[t]) {
        ref = ctx.objectMetaByType[t];
        bound = t;
        break;
      }
    }
  }
  // Both vectors are indexed by type id and read together in the lookup above, so they must be
  // filled together. New gaps hold LUA_NOREF, which means not yet resolved.
  if (type >= ctx.objectMetaByType.size()) ctx.objectMetaByType.resize(type + 1, LUA_NOREF);
  if (type >= ctx.metaClassByType.size()) ctx.metaClassByType.resize(type + 1, kNoType);
  ctx.objectMetaByType[type] = ref;
  ctx.metaClassByType[type] = bound;
  return ref;
}

}  // namespace

void MarkObjectMetatable(lua_State* L, int index) {
  // Made absolute because the pushes below would shift a relative index: -1 with a top of 5
  // becomes 5.
  index = index < 0 ? lua_gettop(L) + index + 1 : index;
  lua_pushlightuserdata(L, const_cast<char*>(&kObjectTag));
  lua_rawseti(L, index, 1);
  lua_pushcfunction(L, &CollectBox);
  lua_setfield(L, index, "__gc");
  lua_pushcfunction(L, &BoxToString);
  lua_setfield(L, index, "__tostring");
}

void Init(LuaContext& ctx) {
  lua_State* L = ctx.L;
  lua_newtable(L);
  lua_newtable(L);
  // Weak values let a cached userdata be collected once scripts drop it; strong ones would keep
  // every pushed object retained.
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  ctx.objectCache = ctx.MakeRef();
  lua_newtable(L);
  MarkObjectMetatable(L, -1);
  ctx.genericObjectMeta = ctx.MakeRef();
}

void Push(LuaContext& ctx, Object* object, bool callerHolds) {
  lua_State* L = ctx.L;
  if (!IsAlive(object)) {
    lua_pushnil(L);
    return;
  }
  // The cache table stays under the work below and is removed on both paths, so exactly one value
  // is left on the stack.
  ctx.PushRef(ctx.objectCache);
  // A collected userdata leaves the weak cache before its __gc releases the
  // object, so a held object with a count of one has no entry to find.
  if (!callerHolds || object->RefCount() > 1) {
    lua_pushlightuserdata(L, object);
    lua_rawget(L, -2);
    if (!lua_isnil(L, -1)) {
      lua_remove(L, -2);
      return;
    }
    lua_pop(L, 1);
  }
  auto* box = static_cast<Box*>(lua_newuserdata(L, sizeof(Box)));
  box->object = object;
  box->seal = SealOf(box);
  // Retained before the metatable is attached, because from then on __gc may run and will release
  // this reference.
  object->Retain();
  // Also fills the box's boundType, which FieldSelf and TrustedSelf compare to skip the class
  // check.
  ctx.PushRef(MetaFor(ctx, object->GetTypeId(), box->boundType));
  lua_setmetatable(L, -2);
  // The key is the object's address as light userdata. At the rawset the stack holds cache,
  // userdata, key, userdata, so the cache is at -4.
  lua_pushlightuserdata(L, object);
  lua_pushvalue(L, -2);
  lua_rawset(L, -4);
  lua_remove(L, -2);
}

bool IsObject(lua_State* L, int index) { return BoxAt(L, index) != nullptr; }

Object* To(lua_State* L, int index) {
  const Box* box = BoxAt(L, index);
  return box != nullptr ? box->object : nullptr;
}

}  // namespace engine::LuaObjects
