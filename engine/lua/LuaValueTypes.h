#pragma once

#include "engine/lua/LuaContext.h"

namespace engine {

// Math values (Vector2/3/4, Vector2Int/3Int, Quaternion, Color, Color32,
// Rect, Bounds, Matrix4x4) cross as plain Lua tables with named fields and
// the kind's metatable; the startup scripts give those metatables their
// methods and operators. A table is accepted as a math argument only when
// it carries that kind's metatable, so overloads on Vector2 and Vector3
// stay apart.
namespace LuaValueTypes {

// Creates one empty metatable per kind.
void Init(LuaContext& ctx);
// Pushes a table: kind name ("Vector3") -> metatable.
void PushMetatables(LuaContext& ctx);

bool Accepts(LuaContext& ctx, int index, ValueKind kind);
bool Read(LuaContext& ctx, int index, ValueKind kind, void* out);
void Write(LuaContext& ctx, ValueKind kind, const void* value);
// The kind of the math table at `index`, or Nil.
ValueKind KindOf(LuaContext& ctx, int index);

}  // namespace LuaValueTypes
}  // namespace engine
