#pragma once

// The only way engine code includes the Lua headers: the runtime's C API
// (LuaJIT or PUC Lua 5.1, chosen by the build) with C linkage.
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#ifndef CORVANE_LUAJIT
#define CORVANE_LUAJIT 0
#endif
