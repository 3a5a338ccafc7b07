#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "host/luahost/LuaDictionary.h"
#include "host/luahost/LuaPackReport.h"

namespace Corvane {

// Reads a script pack (a text map and a data file of scripts back to back)
// into a dictionary by normalised name, copying each script's bytes as
// stored. A name the dictionary already holds keeps its first entry, so an
// overlay read first wins over the packs read after it.
//
// The pair is checked before anything is added: a missing half, an empty
// map, a map without one usable line or a data file shorter than the map's
// last entry refuse the pair and leave `into` as it was. Callers that
// replace the Lua cache read into a new dictionary and swap on success;
// callers that add to it (small packs after the overlay) pass the cache.
class LuaPackReader {
 public:
  LuaPackReader() = delete;

  // nullopt stands for a half that is not there.
  static LuaPackReport Read(std::optional<std::string_view> map, std::optional<std::span<const std::uint8_t>> data,
                            LuaDictionary& into);
  // The same from files; a file that does not exist is a missing half.
  static LuaPackReport ReadFiles(const std::filesystem::path& map, const std::filesystem::path& data,
                                 LuaDictionary& into);
};

}  // namespace Corvane
