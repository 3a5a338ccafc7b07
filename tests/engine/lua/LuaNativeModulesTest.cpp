/*
 * Opens the native Lua modules on a test state, then checks that require finds each one, that the
 * marked ones are also globals, and that a few of them work when called.
 */
#include <gtest/gtest.h>

#include "engine/lua/LuaNativeModules.h"
#include "tests/engine/lua/LuaTestTypes.h"

namespace engine::luatest {
namespace {

// Each module as require answers it; those opened by their opening function
// are also globals, the same table.
TEST(LuaNativeModules, EveryModuleIsRequiredByNameAndTheFirstFiveAreGlobals) {
  const struct {
    const char* name;
    bool global;
  } modules[] = {
      {"pb", true},           {"lpeg", true},      {"bit", true},         {"pack", true},
      {"lfs", true},          {"lz4", false},      {"socket.core", false}, {"mime.core", false},
      {"cjson", false},       {"cjson.safe", false}, {"sproto.core", false}, {"crypt", false},
  };
  auto state = MakeState();
  // Collects the log while the modules open, so one that reports an error without making
  // OpenNativeModules return false is still noticed.
  Debug::Capture capture;
  EXPECT_TRUE(OpenNativeModules(*state));
  EXPECT_EQ(capture.Count(LogType::Error), 0);
  EXPECT_EQ(state->top(), 0);
  for (const auto& m : modules) {
    SCOPED_TRACE(m.name);
    // The name and the flag travel to the script as globals, and each lua_setglobal pops the value
    // pushed before it, so the loop leaves the stack level.
    lua_pushstring(state->L(), m.name);
    lua_setglobal(state->L(), "name");
    lua_pushboolean(state->L(), m.global);
    lua_setglobal(state->L(), "global");
    EXPECT_TRUE(RunLua(*state, R"(
      local ok, module = pcall(require, name)
      assert(ok, module)
      assert(type(module) == "table", name .. " requires as a table, got " .. tostring(module))
      assert(package.loaded[name] == module)
      if global then assert(_G[name] == module, name .. ": the global is the required table") end
    )"));
  }
  // Simple calls with known answers: 6 and 3 share only bit 2, and lpeg.match returns the position
  // after the match, which is 3 for "ab". cjson.safe answers nil for bad JSON where plain cjson
  // would raise an error.
  EXPECT_TRUE(RunLua(*state, R"(
    assert(bit.band(6, 3) == 2)
    assert(lpeg.match(lpeg.P("ab"), "abc") == 3)
    assert(require("pack").pack(">I", 1) == "\0\0\0\1")
    assert(require("cjson").encode({1, 2}) == "[1,2]")
    assert(require("cjson.safe").decode("{bad") == nil)
    assert(require("lfs").currentdir() ~= nil)
  )"));
}

}  // namespace
}  // namespace engine::luatest
