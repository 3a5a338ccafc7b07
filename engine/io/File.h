#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Whole-file helpers. Failures answer false or empty and log an error line
// naming the file; nothing throws.
class File {
 public:
  File() = delete;

  // Empty on failure; TryReadAllBytes tells an empty file from a failure.
  static std::vector<std::uint8_t> ReadAllBytes(const std::filesystem::path& path);
  static bool TryReadAllBytes(const std::filesystem::path& path, std::vector<std::uint8_t>& out);
  static std::string ReadAllText(const std::filesystem::path& path);

  // Atomic replace: the data goes to a temporary file in the same folder,
  // is flushed to disk, then renamed over the target. Readers see either
  // the old or the new content, never a mix; on failure the old content
  // stays. The folder must exist.
  static bool WriteAllBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
  static bool WriteAllText(const std::filesystem::path& path, std::string_view text);

  // A regular file (or a link to one) exists at path.
  static bool Exists(const std::filesystem::path& path);
  // True when no file is left at path (also when there was none).
  static bool Delete(const std::filesystem::path& path);
  static bool Copy(const std::filesystem::path& from, const std::filesystem::path& to,
                   bool overwrite = false);
  static bool Move(const std::filesystem::path& from, const std::filesystem::path& to,
                   bool overwrite = false);
};

}  // namespace engine
