#pragma once

#include <string>

namespace Corvane {

// Lua folders derived from the application's paths; they only feed KaConfig
// and the scripts. Computed on first use, after the runner set the paths.
class LuaConst {
 public:
  static const std::string& luaDir();
  // The binding layer's own scripts, under the framework root.
  static const std::string& bindingLuaDir();
  static constexpr const char* osDir = "Android";
  static const std::string& luaResDir();
  static const std::string& zbsDir();
  static constexpr bool openLuaSocket = true;
  static constexpr bool openLuaDebugger = false;
};

}  // namespace Corvane
