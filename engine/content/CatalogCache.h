#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The content system's own copy of updated catalogs, in its cache folder:
// stem + ".json" (the catalog text) and stem + ".hash" (its MD5, 32 hex
// digits), where the stem is the file name of the catalog the settings name
// (for "<h>.bundle": "<h>.json", "<h>.hash"). The hash file is written last
// and is the commit mark: a copy counts only when both files exist and the
// hash matches the text, so an interrupted write is never used. A signed
// catalog keeps its signature as stem + ".sig", written before the hash, so
// the copy can be verified again on every later run.
class CatalogCache {
 public:
  explicit CatalogCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

  const std::filesystem::path& folder() const noexcept { return folder_; }
  std::filesystem::path JsonPath(std::string_view stem) const;
  std::filesystem::path HashPath(std::string_view stem) const;
  std::filesystem::path SignaturePath(std::string_view stem) const;

  // The stored hash when the copy is complete and intact.
  std::optional<std::string> StoredHash(std::string_view stem) const;
  // The catalog text of an intact copy; a copy whose text does not match its
  // hash is removed.
  std::optional<std::string> Load(std::string_view stem) const;
  // The stored signature file's text; nothing when there is none.
  std::optional<std::string> StoredSignature(std::string_view stem) const;
  // Replaces the copy (with its signature; empty: unsigned); false (old copy dropped, nothing half-written kept) on failure.
  bool Store(std::string_view stem, std::string_view catalogText, std::string_view hash,
             std::string_view signature = {}) const;
  void Remove(std::string_view stem) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace engine
