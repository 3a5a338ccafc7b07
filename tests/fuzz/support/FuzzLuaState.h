#pragma once

// The Lua side of the module fuzzers: one state for the whole run with the
// module under test in package.preload and the fuzzer's setup script run,
// and a call of one of its global functions with each input.

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace corvanefuzz {

// A new state with `open` preloaded as `module` and `setup` run; aborts
// with the script's message when the setup fails.
inline lua_State* OpenFuzzState(const char* module, lua_CFunction open, const char* setup) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "preload");
  lua_pushcfunction(L, open);
  lua_setfield(L, -2, module);
  lua_pop(L, 2);
  if (luaL_dostring(L, setup) != 0) {
    std::fprintf(stderr, "fuzz setup failed: %s\n", lua_tostring(L, -1));
    std::abort();
  }
  return L;
}

// Calls the global `function` with the input as a string. A Lua error is
// part of the game when `mayFail`; otherwise it is a finding: the message is
// printed and the run aborts. The stack is left empty.
inline void CallWithInput(lua_State* L, const char* function, const std::uint8_t* data, std::size_t size,
                          bool mayFail) {
  lua_getglobal(L, function);
  lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
  if (lua_pcall(L, 1, 0, 0) != 0 && !mayFail) {
    std::fprintf(stderr, "%s: %s\n", function, lua_tostring(L, -1));
    std::abort();
  }
  lua_settop(L, 0);
}

}  // namespace corvanefuzz
