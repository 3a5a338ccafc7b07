#pragma once

// The "lz4" Lua module: LZ4 frame, block and stream compression over liblz4.
// The opening function returns the module table; the host stores it into
// package.loaded["lz4"].

#include <lua.hpp>

extern "C" int luaopen_lz4(lua_State* L);
