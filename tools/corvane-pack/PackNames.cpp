/*
 * Translates the variant named on the command line into a map and data file name. Options that do
 * not fit the variant are refused first, so --android with an unknown variant reports the
 * --android error. The names themselves come from the host's LuaPackNames, and `out` is set only
 * on success.
 */
#include "tools/corvane-pack/PackNames.h"

#include "engine/content/SafeFileName.h"
#include "host/luahost/LuaPackNames.h"

namespace corvane::pack {
namespace {

// The order matters: the index of a name here picks the pair from LuaPackNames::Small(), so both
// lists must stay in step.
constexpr std::string_view kSmall[] = {"min", "minconf", "mintalk", "mingame"};

PackNames From(const Corvane::LuaPackFileNames& names) { return {names.map, names.data}; }

}  // namespace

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
    out = From(Corvane::LuaPackNames::Full(android ? "android" : ""));
    return true;
  }
  for (std::size_t i = 0; i < std::size(kSmall); ++i) {
    if (variant == kSmall[i]) {
      out = From(Corvane::LuaPackNames::Small()[i]);
      return true;
    }
  }
  if (variant == "overlay") {
    // Built-in resources are found by name without extension; ".bytes" keeps them bytes.
    const Corvane::LuaPackFileNames names = Corvane::LuaPackNames::ShippedOverlay();
    out = {names.map + ".bytes", names.data + ".bytes"};
    return true;
  }
  if (variant == "saved") {
    const Corvane::LuaPackFileNames names = Corvane::LuaPackNames::SavedOverlay(saveKey);
    // The key becomes part of a file name, so the resulting name is checked as a whole; an empty
    // key is refused separately because the fixed suffix alone could still pass as a name.
    if (saveKey.empty() || !engine::IsSafeFileName(names.map)) {
      error = "the saved overlay needs --save-key with the value stored under \"updateSaveKey\" (usable in a file name)";
      return false;
    }
    out = From(names);
    return true;
  }
  error = "unknown variant \"" + std::string(variant) + "\" (full, min, minconf, mintalk, mingame, overlay, saved)";
  return false;
}

}  // namespace corvane::pack
