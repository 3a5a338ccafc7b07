#pragma once

// The "sproto.core" Lua module: schema bundles, encode/decode of structs,
// 0-packing and protocol queries. docs/luamodules/sproto.md has the API.

#include <lua.hpp>

extern "C" int luaopen_sproto_core(lua_State* L);
