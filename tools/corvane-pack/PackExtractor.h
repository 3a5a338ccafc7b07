#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "host/luahost/LuaPackCipher.h"
#include "tools/corvane-pack/PackPair.h"

namespace corvane::pack {

// Writes the scripts of a pair back out as files. With a cipher, scripts
// are deciphered and written under their map name without ".bytes"
// ("game/main.lua.bytes" -> game/main.lua), so packing the output again
// gives the same pack; without one, bytes and names stay as stored. Map
// names are outside input: "\" counts as a folder separator and a name
// with an empty, "." or ".." segment (or an absolute one) is refused.
class PackExtractor {
 public:
  // Files written, or nullopt with `error`; a refused name stops the run
  // before anything is written.
  static std::optional<std::size_t> Extract(const PackPair& pair, const std::filesystem::path& outDir,
                                            const Corvane::LuaPackCipher* cipher, std::string& error);
};

}  // namespace corvane::pack
