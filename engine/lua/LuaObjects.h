#pragma once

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

// Pushes nil for null or destroyed objects.
void Push(LuaContext& ctx, Object* object);
// The object in our userdata at `index` (possibly destroyed), or nullptr
// when the value is not one of ours.
Object* To(lua_State* L, int index);
// True when the value at `index` is one of our object userdata.
bool IsObject(lua_State* L, int index);

}  // namespace LuaObjects
}  // namespace engine
