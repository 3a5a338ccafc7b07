#pragma once

#include <array>
#include <string>
#include <string_view>

namespace Corvane {

struct LuaPackFileNames {
  std::string map;
  std::string data;
  bool operator==(const LuaPackFileNames&) const = default;
};

// The file names of the script packs, by source. The asset manager asks for
// them by address; corvane-pack writes files under the same names.
class LuaPackNames {
 public:
  LuaPackNames() = delete;

  // The full pack and the pair in the application package: `luaExtName`
  // (KaConfig::getLuaExtName(), "android" on a 32-bit Android device) +
  // "luamap.bytes" / "kadata.bytes".
  static LuaPackFileNames Full(std::string_view luaExtName);
  // The four small packs in the order they are read: min, conf, talk, game.
  static const std::array<LuaPackFileNames, 4>& Small();
  // The overlay shipped as built-in resources: "update_luamap", "update_kadata".
  static LuaPackFileNames ShippedOverlay();
  // The overlay the scripts save under the writable path: `saveKey` (the
  // "updateSaveKey" value) + "_luamap.bytes" / "_kadata.bytes".
  static LuaPackFileNames SavedOverlay(std::string_view saveKey);
};

}  // namespace Corvane
