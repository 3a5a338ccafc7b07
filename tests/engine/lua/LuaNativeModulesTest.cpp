/*
 * Opens the bundled native Lua modules in a fresh state and checks that each is reachable, either
 * as a global table or through package.loaded, with a small call into some of them.
 */
#include <gtest/gtest.h>

#include "engine/lua/LuaNativeModules.h"
#include "tests/engine/lua/LuaTestTypes.h"

namespace engine::luatest {
namespace {

TEST(LuaNativeModules, OpenAsGlobalsOrLoadedModules) {
  auto state = MakeState();
  Debug::Capture capture;
  EXPECT_TRUE(OpenNativeModules(*state));
  EXPECT_EQ(capture.Count(LogType::Error), 0);
  EXPECT_EQ(state->top(), 0);
  // 6 and 3 share only bit 2, and lpeg.match returns the position after the match, so "ab" gives
  // 3.
  EXPECT_TRUE(RunLua(*state, R"(
    for _, name in ipairs({"pb", "lpeg", "bit", "pack", "lfs"}) do
      assert(type(_G[name]) == "table", name .. " registers its global")
    end
    for _, name in ipairs({"lz4", "socket.core", "mime.core", "cjson", "cjson.safe", "sproto.core", "crypt"}) do
      assert(package.loaded[name] ~= nil, name .. " is in _LOADED")
      assert(require(name) == package.loaded[name])
    end
    assert(bit.band(6, 3) == 2)
    assert(lpeg.match(lpeg.P("ab"), "abc") == 3)
    assert(require("cjson").encode({1, 2}) == "[1,2]")
    assert(require("cjson.safe").decode("{bad") == nil)
    assert(lfs.currentdir() ~= nil)
  )"));
}

}  // namespace
}  // namespace engine::luatest
