/*
 * Looks up and deletes cached bundles on disk, laid out as root, bundle name, hash, then
 * kDataFile. FolderOf checks the name for the methods that take one, and PathFor adds the hash. No
 * index is held in memory: the folders themselves are the record, so answers follow what is on
 * disk at the time of the call.
 */
#include "engine/content/BundleCache.h"

#include <algorithm>
#include <system_error>

#include "engine/content/ContentCatalog.h"

namespace engine {

namespace fs = std::filesystem;

std::optional<fs::path> BundleCache::FolderOf(std::string_view bundleName) const {
  // The name becomes a path component that the clearing methods delete recursively. A refused name
  // yields no folder, which callers turn into null, false or an empty list.
  if (!IsSafeFileName(bundleName)) return std::nullopt;
  return root_ / std::string(bundleName);
}

std::optional<fs::path> BundleCache::PathFor(std::string_view bundleName, const Hash128& hash) const {
  const auto folder = FolderOf(bundleName);
  if (!folder || !hash.isValid()) return std::nullopt;
  return *folder / hash.ToString() / kDataFile;
}

bool BundleCache::IsCached(std::string_view bundleName, const Hash128& hash) const {
  const auto path = PathFor(bundleName, hash);
  // With an error code the test answers false for a missing path instead of throwing.
  std::error_code error;
  return path && fs::is_regular_file(*path, error);
}

std::vector<Hash128> BundleCache::GetCachedVersions(std::string_view bundleName) const {
  std::vector<Hash128> versions;
  const auto folder = FolderOf(bundleName);
  std::error_code error;
  if (!folder || !fs::is_directory(*folder, error)) return versions;
  for (const fs::directory_entry& entry : fs::directory_iterator(*folder, error)) {
    // A folder counts as a version only if its name parses as a valid hash and it holds the data
    // file.
    const Hash128 hash = Hash128::Parse(entry.path().filename().string());
    if (hash.isValid() && fs::is_regular_file(entry.path() / kDataFile, error)) versions.push_back(hash);
  }
  // Directory iteration has no set order, so sorting makes the result repeatable.
  std::sort(versions.begin(), versions.end(),
            [](const Hash128& a, const Hash128& b) { return a.ToString() < b.ToString(); });
  return versions;
}

std::vector<std::string> BundleCache::GetCachedBundleNames() const {
  std::vector<std::string> names;
  std::error_code error;
  if (!fs::is_directory(root_, error)) return names;
  for (const fs::directory_entry& entry : fs::directory_iterator(root_, error)) {
    if (entry.is_directory(error)) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool BundleCache::ClearOtherCachedVersions(std::string_view bundleName, const Hash128& keep) const {
  const auto folder = FolderOf(bundleName);
  if (!folder) return false;
  std::error_code error;
  // A bundle without a folder has nothing to clear, which counts as success.
  if (!fs::is_directory(*folder, error)) return true;
  const std::string kept = keep.ToString();
  bool ok = true;
  for (const fs::directory_entry& entry : fs::directory_iterator(*folder, error)) {
    if (entry.path().filename() == kept) continue;
    // One code per entry, so a failed removal is noted in `ok` while the rest are still tried.
    std::error_code removeError;
    fs::remove_all(entry.path(), removeError);
    ok = ok && !removeError;
  }
  return ok && !error;
}

bool BundleCache::ClearAllCachedVersions(std::string_view bundleName) const {
  const auto folder = FolderOf(bundleName);
  if (!folder) return false;
  std::error_code error;
  // remove_all reports no error for a path that does not exist, so clearing twice succeeds.
  fs::remove_all(*folder, error);
  return !error;
}

bool BundleCache::ClearCache() const {
  std::error_code error;
  fs::remove_all(root_, error);
  return !error;
}

}  // namespace engine
