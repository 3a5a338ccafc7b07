#pragma once

#include <cstdint>

#include "engine/core/Object.h"
#include "engine/lua/LuaContext.h"

namespace engine {

// Host objects cross into Lua as full userdata holding one retained
// Object*. The same object always pushes the same userdata (a weak-valued
// cache), so `a == b` compares identity. Every box is sealed (its address
// mixed with a per-process secret) so foreign userdata (lpeg patterns,
// files) are never mistaken for ours, without a metatable lookup per check;
// object metatables also carry a tag at [1].
namespace LuaObjects {

// Creates the object cache and the generic metatable (used for objects
// whose class has no registered ancestor).
void Init(LuaContext& ctx);
// Adds the tag, __gc and __tostring to the metatable at `index`.
void MarkObjectMetatable(lua_State* L, int index);

// Pushes nil for null or destroyed objects. `callerHolds`: the caller keeps
// a reference while pushing, so a count of one means no userdata holds the
// object (each retains it) and the cache lookup is skipped (new objects).
void Push(LuaContext& ctx, Object* object, bool callerHolds = false);
// The object in our userdata at `index` (possibly destroyed), or nullptr
// when the value is not one of ours.
Object* To(lua_State* L, int index);
// True when the value at `index` is one of our object userdata.
bool IsObject(lua_State* L, int index);

namespace detail {

// Each box carries a seal: its own address mixed with a per-process secret.
// Recognising one of ours is then a size and a compare, no metatable
// lookups, on every bound call; a foreign userdata cannot match without
// knowing the secret. Inline: these run on every bound call.
struct Box {
  Object* object;
  std::uintptr_t seal;
  TypeId boundType;  // class whose instance metatable the box has (kNoType: generic)
};

extern const std::uintptr_t kSecret;
// The box the last instance __index proved ours and alive, so the method
// closure it answered can trust self without checking again. Cleared when
// that box is collected, so it never names freed memory (Lua runs on the
// main thread only).
extern const Box* gIndexedBox;

inline std::uintptr_t SealOf(const Box* box) { return reinterpret_cast<std::uintptr_t>(box) ^ kSecret; }

inline Box* BoxAt(lua_State* L, int index) {
  // Light userdata answer a length of 0, so the seal is read only inside a full userdata.
  auto* box = static_cast<Box*>(lua_touserdata(L, index));
  if (box == nullptr || lua_objlen(L, index) != sizeof(Box) || box->seal != SealOf(box)) return nullptr;
  return box;
}

}  // namespace detail

// Self of an instance __index (stack slot 1): our box with a live object,
// or nullptr. The box is remembered as proved, for TrustedSelf.
inline const detail::Box* IndexBox(lua_State* L) {
  const detail::Box* box = detail::BoxAt(L, 1);
  if (box == nullptr || !IsAlive(box->object)) return nullptr;
  detail::gIndexedBox = box;
  return box;
}

// Self (slot 1) of a field assignment through the __newindex of
// class `boundType`: the object (nullptr when not ours; possibly dead), and
// whether it has that class's metatable (then the class check is done).
inline Object* FieldSelf(lua_State* L, TypeId boundType, bool& ofClass) {
  const detail::Box* box = detail::BoxAt(L, 1);
  ofClass = box != nullptr && box->boundType == boundType;
  return box != nullptr ? box->object : nullptr;
}

// Self (slot 1) of a method closure answered by the __index of class
// `boundType`: the object when slot 1 is the box the last IndexBox proved,
// it has that class's metatable and is still alive (arguments may have
// destroyed it); else nullptr, and the caller checks the usual way.
// The seal is compared too (no API call): a box whose metatable a script
// replaced through the debug library loses its __gc, so the remembered
// address could outlive it.
inline Object* TrustedSelf(lua_State* L, TypeId boundType) {
  const auto* box = static_cast<const detail::Box*>(lua_touserdata(L, 1));
  if (box != detail::gIndexedBox || box == nullptr || box->seal != detail::SealOf(box) ||
      box->boundType != boundType || !IsAlive(box->object))
    return nullptr;
  return box->object;
}

}  // namespace LuaObjects
}  // namespace engine
