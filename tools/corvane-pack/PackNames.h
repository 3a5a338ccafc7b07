#pragma once

#include <string>
#include <string_view>

namespace corvane::pack {

// The file names of a map/data pair, by where the host looks for it
// (Corvane::LuaPackNames).
struct PackNames {
  std::string map;
  std::string data;

  // `variant` is one of "full" (the full pack and the pair in the package:
  // "luamap.bytes"/"kadata.bytes"), "min", "minconf", "mintalk", "mingame"
  // (the four small packs, "min_luamap.bytes" ...), "overlay" (the shipped
  // update overlay, resources "update_luamap"/"update_kadata") or "saved"
  // (the overlay the scripts save: `saveKey` + "_luamap.bytes"). `android`
  // prefixes the full pack's names with "android", as 32-bit devices ask.
  // False with `error` set for an unknown variant or a prefix it does not take.
  static bool For(std::string_view variant, bool android, std::string_view saveKey, PackNames& out,
                  std::string& error);
};

}  // namespace corvane::pack
