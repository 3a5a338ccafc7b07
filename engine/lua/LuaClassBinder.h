#pragma once

#include <string_view>

#include "engine/lua/LuaContext.h"

namespace engine {

class TypeRegistry;

// Builds the script side of the type registry in one state:
//  - module tables from dotted paths (the top module "" is the global table);
//  - per class a class table (methods as C closures, `New` where registered,
//    static fields through its metatable, a link to the base class table)
//    and an instance metatable whose __index / __newindex look members up in
//    one flattened per-class member table (derived members first);
//  - enumerations as tables under their module or owning class;
//  - callback types as sub-modules of their class.
// Calling it again binds only what was registered since.
namespace LuaClassBinder {

void Bind(LuaContext& ctx, const TypeRegistry& registry);
// Pushes the table at dotted `path` from the global table, creating missing
// levels ("" pushes the global table).
void PushPath(lua_State* L, std::string_view path);

}  // namespace LuaClassBinder
}  // namespace engine
