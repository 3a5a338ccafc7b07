#pragma once

#include <string>
#include <string_view>

namespace Corvane {

// The two name rules of the Lua cache. Lower-casing is ASCII only: pack names
// are module paths.
class LuaScriptName {
 public:
  LuaScriptName() = delete;

  // A pack map name as stored: every "/" and "\" becomes "." and the name is
  // lower-cased ("Game/Main.lua.bytes" -> "game.main.lua.bytes").
  static std::string Normalise(std::string_view mapName);
  // The cache name of the script the runtime asks for by module path: `p` +
  // ".bytes" when `p` ends in ".lua", else `p` + ".lua.bytes"; "/" becomes
  // "." and the result is lower-cased ("game/main" -> "game.main.lua.bytes").
  static std::string LookupName(std::string_view modulePath);
};

}  // namespace Corvane
