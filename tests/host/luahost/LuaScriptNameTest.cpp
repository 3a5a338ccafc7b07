#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/luahost/LuaScriptName.h"

namespace Corvane {
namespace {

using Case = std::pair<std::string, std::string>;

TEST(LuaScriptName, NormaliseTurnsBothSlashesIntoPointsAndLowerCases) {
  const std::vector<Case> cases = {
      {"game/main.lua.bytes", "game.main.lua.bytes"},
      {"Game\\UI\\Panel.Lua.Bytes", "game.ui.panel.lua.bytes"},
      {"mixed/Sep\\arators.lua.bytes", "mixed.sep.arators.lua.bytes"},
      {"/lead.lua.bytes", ".lead.lua.bytes"},
      {"already.dotted.lua.bytes", "already.dotted.lua.bytes"},
      {"UTF8-名字/A.lua.bytes", "utf8-名字.a.lua.bytes"},  // bytes above ASCII pass unchanged
      {"", ""},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(LuaScriptName::Normalise(name), expected) << name;
}

TEST(LuaScriptName, LookupAddsTheMissingSuffixOnce) {
  const std::vector<Case> cases = {
      {"game/main", "game.main.lua.bytes"},
      {"game/main.lua", "game.main.lua.bytes"},
      {"Game/Main.LUA", "game.main.lua.lua.bytes"},  // the suffix test is exact: ".LUA" is not ".lua"
      {"mainEx.lua", "mainex.lua.bytes"},
      {"config.items", "config.items.lua.bytes"},
      {"a\\b", "a\\b.lua.bytes"},  // module paths use "/" only
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(LuaScriptName::LookupName(path), expected) << path;
}

TEST(LuaScriptName, AModulePathFindsThePackNameOfItsFile) {
  // What the pack tool writes for "game/ui/Panel.lua" must be what the runtime asks for.
  EXPECT_EQ(LuaScriptName::Normalise("game/ui/Panel.lua.bytes"), LuaScriptName::LookupName("game/ui/Panel"));
  EXPECT_EQ(LuaScriptName::Normalise("game/ui/Panel.lua.bytes"), LuaScriptName::LookupName("game/ui/Panel.lua"));
}

}  // namespace
}  // namespace Corvane
