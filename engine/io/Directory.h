#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Folder helpers. Failures answer false or empty and log an error line.
class Directory {
 public:
  Directory() = delete;

  static bool Exists(const std::filesystem::path& path);
  // Creates the folder and any missing parents; true when it exists after.
  static bool Create(const std::filesystem::path& path);
  // Removes the folder with everything in it; true when nothing is left.
  static bool Delete(const std::filesystem::path& path);

  // Full paths ("/" separators) of the files (or folders) whose names match
  // pattern: "*" any run of characters, "?" one character, the rest literal
  // ("*.lua", "level_??.json"). Sorted by path for a stable order.
  static std::vector<std::string> GetFiles(const std::filesystem::path& path,
                                           std::string_view pattern = "*", bool recursive = false);
  static std::vector<std::string> GetDirectories(const std::filesystem::path& path,
                                                 std::string_view pattern = "*",
                                                 bool recursive = false);

  // The wildcard match GetFiles uses.
  static bool MatchesPattern(std::string_view name, std::string_view pattern);
};

}  // namespace engine
