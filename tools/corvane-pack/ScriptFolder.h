#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace corvane::pack {

// The scripts of a folder as a pack will hold them. A file "game/main.lua"
// becomes the map name "game/main.lua.bytes" (relative path, "/" between
// folders, extension kept, ".bytes" added); a file already ending in
// ".lua.bytes" keeps its name. Other files, and hidden files and folders
// (names starting with "."), are skipped.
class ScriptFolder {
 public:
  struct Script {
    std::filesystem::path file;
    std::string mapName;
  };

  // Fills `scripts` (sorted by map name) and `skipped` (relative paths).
  // Refused, with every reason in `error`: a root that is no folder, a
  // symbolic link that leads out of it, a name the map cannot hold ("|",
  // "\", line breaks), and two files whose names normalise alike.
  static bool Scan(const std::filesystem::path& root, std::vector<Script>& scripts, std::vector<std::string>& skipped,
                   std::string& error);
};

}  // namespace corvane::pack
