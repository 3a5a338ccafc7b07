#pragma once

// A Lua state with the crypt module loaded as `crypt`, its hex codec as
// hex / unhex, and the shared `try`.

#include <gtest/gtest.h>

#include "luamodules/crypt/Crypt.h"
#include "tests/luamodules/LuaTestState.h"

namespace corvane_test {

class CryptFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    lua.Preload("crypt", luaopen_crypt);
    ASSERT_EQ(lua.Run(kLuaTestHelpers), "");
    // The module's own lowercase hex codec, which the vectors are written in.
    ASSERT_EQ(lua.Run(R"(
      crypt = require "crypt"
      hex, unhex = crypt.hexencode, crypt.hexdecode
    )"),
              "");
  }
  LuaTestState lua;
};

}  // namespace corvane_test
