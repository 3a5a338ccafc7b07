#pragma once

// A Lua state with the crypt module loaded as `crypt`, plus hex helpers and
// `try` (the error text of a call that must fail, without its position).

#include <gtest/gtest.h>

#include "luamodules/crypt/Crypt.h"
#include "tests/luamodules/LuaTestState.h"

namespace corvane_test {

class CryptFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    lua.Preload("crypt", luaopen_crypt);
    ASSERT_EQ(lua.Run(R"(
      crypt = require "crypt"
      hex, unhex = crypt.hexencode, crypt.hexdecode
      function try(f, ...)
        local ok, err = pcall(f, ...)
        assert(not ok, "accepted")
        return (tostring(err):gsub("^[^:]*:%d+: ", ""))
      end
    )"),
              "");
  }
  LuaTestState lua;
};

}  // namespace corvane_test
