#include "host/luahost/LuaPackNames.h"

namespace Corvane {

LuaPackFileNames LuaPackNames::Full(std::string_view luaExtName) {
  return {std::string(luaExtName) + "luamap.bytes", std::string(luaExtName) + "kadata.bytes"};
}

const std::array<LuaPackFileNames, 4>& LuaPackNames::Small() {
  static const std::array<LuaPackFileNames, 4> names = {{
      {"min_luamap.bytes", "min_kadata.bytes"},
      {"minconf_luamap.bytes", "minconf_kadata.bytes"},
      {"mintalk_luamap.bytes", "mintalk_kadata.bytes"},
      {"mingame_luamap.bytes", "mingame_kadata.bytes"},
  }};
  return names;
}

LuaPackFileNames LuaPackNames::ShippedOverlay() { return {"update_luamap", "update_kadata"}; }

LuaPackFileNames LuaPackNames::SavedOverlay(std::string_view saveKey) {
  return {std::string(saveKey) + "_luamap.bytes", std::string(saveKey) + "_kadata.bytes"};
}

}  // namespace Corvane
