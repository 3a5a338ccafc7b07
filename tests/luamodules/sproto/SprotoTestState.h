#pragma once

// A Lua state with sproto.core preloaded, the Lua side (sprotoparser, sproto)
// on package.path, and the helpers of helpers.lua as globals: hex, unhex,
// same (deep compare) and describe.

#include <gtest/gtest.h>

#include <string>

#include "luamodules/sproto/Sproto.h"
#include "tests/luamodules/LuaTestState.h"

namespace corvane_test {

class SprotoTestState : public LuaTestState {
 public:
  SprotoTestState() {
    Preload("sproto.core", luaopen_sproto_core);
    const std::string source = CORVANE_SOURCE_DIR;
    SetGlobalString("SPROTO_LUA_DIR", source + "/luamodules/sproto/lua/");
    const std::string error =
        Run("package.path = SPROTO_LUA_DIR .. '?.lua;' .. package.path\n"
            "dofile('" + source + "/tests/luamodules/sproto/helpers.lua')");
    EXPECT_EQ(error, "");
  }
  ~SprotoTestState() { Run("free_schemas()"); }
};

}  // namespace corvane_test
