#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/luahost/LuaPackCipher.h"
#include "tools/corvane-pack/PackNames.h"
#include "tools/corvane-pack/ScriptFolder.h"

namespace corvane::pack {

// Writes scripts into a map/data pair: the data holds the scripts back to
// back in map order, the map one "name|offset|length" line each, ending in
// CR LF. Both files are written beside their targets and renamed into
// place, so a failed run leaves any earlier pair untouched.
class PackWriter {
 public:
  struct Result {
    std::size_t scripts = 0;
    std::uint64_t dataBytes = 0;
  };
  // Called after each script with (done, total).
  using Progress = std::function<void(std::size_t, std::size_t)>;

  // `cipher` set: every script is enciphered with it.
  static bool Write(const std::vector<ScriptFolder::Script>& scripts, const std::filesystem::path& outDir,
                    const PackNames& names, const std::optional<Corvane::LuaPackCipher>& cipher,
                    const Progress& progress, Result& result, std::string& error);
};

}  // namespace corvane::pack
