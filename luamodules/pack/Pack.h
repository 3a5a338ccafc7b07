#pragma once

// The "pack" Lua module: binary packing of numbers and strings by format
// letters. Opening it adds string.pack and string.unpack (keeping any that the
// runtime already has) and returns a table holding both functions.

#include <lua.hpp>

extern "C" int luaopen_pack(lua_State* L);
