#include "tools/corvane-pack/PackNames.h"

#include "engine/content/SafeFileName.h"

namespace corvane::pack {

bool PackNames::For(std::string_view variant, bool android, std::string_view saveKey, PackNames& out,
                    std::string& error) {
  if (android && variant != "full") {
    error = "--android applies to the full pack only (small packs and overlays have one name on every device)";
    return false;
  }
  if (!saveKey.empty() && variant != "saved") {
    error = "--save-key applies to the saved overlay only";
    return false;
  }
  if (variant == "full") {
    const std::string prefix = android ? "android" : "";
    out = {prefix + "luamap.bytes", prefix + "kadata.bytes"};
  } else if (variant == "min" || variant == "minconf" || variant == "mintalk" || variant == "mingame") {
    out = {std::string(variant) + "_luamap.bytes", std::string(variant) + "_kadata.bytes"};
  } else if (variant == "overlay") {
    // Built-in resources are found by name without extension.
    out = {"update_luamap.bytes", "update_kadata.bytes"};
  } else if (variant == "saved") {
    if (saveKey.empty() || !engine::IsSafeFileName(std::string(saveKey) + "_luamap.bytes")) {
      error = "the saved overlay needs --save-key with the value stored under \"updateSaveKey\" (a plain file name part)";
      return false;
    }
    out = {std::string(saveKey) + "_luamap.bytes", std::string(saveKey) + "_kadata.bytes"};
  } else {
    error = "unknown variant \"" + std::string(variant) + "\" (full, min, minconf, mintalk, mingame, overlay, saved)";
    return false;
  }
  return true;
}

}  // namespace corvane::pack
