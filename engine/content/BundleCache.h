#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Hash128.h"

namespace engine {

// Downloaded bundles under the persistent data path: one folder per bundle
// name and hash, "<root>/<name>/<hash>/__data". A version counts as cached
// only once its "__data" file exists, and that file is only ever created by
// renaming a checked download into place, so a cut or killed transfer leaves
// at most staging files next to it, never a cached version.
class BundleCache {
 public:
  static constexpr const char* kDataFile = "__data";

  explicit BundleCache(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const noexcept { return root_; }

  // The file of one version; nothing for a name that could leave the cache
  // or an invalid hash.
  std::optional<std::filesystem::path> PathFor(std::string_view bundleName, const Hash128& hash) const;
  bool IsCached(std::string_view bundleName, const Hash128& hash) const;
  // Cached versions of a bundle, sorted by hash text.
  std::vector<Hash128> GetCachedVersions(std::string_view bundleName) const;
  // Bundle names with any folder in the cache, sorted.
  std::vector<std::string> GetCachedBundleNames() const;

  // Deletes every version of the bundle except `keep` (staging leftovers
  // included); true when nothing else is left.
  bool ClearOtherCachedVersions(std::string_view bundleName, const Hash128& keep) const;
  // Deletes every version; true when the bundle's folder is gone (or was never there).
  bool ClearAllCachedVersions(std::string_view bundleName) const;
  // Deletes the whole cache.
  bool ClearCache() const;

 private:
  std::optional<std::filesystem::path> FolderOf(std::string_view bundleName) const;
  std::filesystem::path root_;
};

}  // namespace engine
