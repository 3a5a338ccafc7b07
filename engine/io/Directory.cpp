/*
 * Tests, creates, deletes and lists folders on top of std::filesystem. Both listing calls go
 * through List, which checks the folder, picks a flat or a recursive iterator, lets Collect filter
 * the entries and sorts what comes back. Collect filters names with the same wildcard matcher that
 * callers can use directly. Error codes travel back by reference, and List turns a failed walk
 * into one log line and an empty result.
 */
#include "engine/io/Directory.h"

#include <algorithm>
#include <system_error>

#include "engine/core/Debug.h"
#include "engine/io/Path.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

void Fail(std::string_view what, const fs::path& path, const std::string& reason) {
  Debug::LogError("Directory." + std::string(what) + ": '" + path.string() + "': " + reason);
}

enum class EntryKind { Files, Directories };

// An iterator that fails to open or advance becomes the end iterator, so the loop stops and ec
// carries the cause back to List. Entry status uses its own error code: an entry that cannot be
// queried is skipped without ending the walk.
template <class Iterator>
void Collect(Iterator it, std::string_view pattern, EntryKind kind, std::vector<std::string>& out,
             std::error_code& ec) {
  for (const Iterator end; it != end; it.increment(ec)) {
    if (ec) return;
    std::error_code statusError;
    const bool isDirectory = it->is_directory(statusError);
    const bool wanted = kind == EntryKind::Directories ? isDirectory
                                                       : it->is_regular_file(statusError);
    if (!wanted) continue;
    const std::string name = it->path().filename().string();
    if (Directory::MatchesPattern(name, pattern)) out.push_back(Path::Normalize(it->path().string()));
  }
}

std::vector<std::string> List(std::string_view what, const fs::path& path, std::string_view pattern,
                              bool recursive, EntryKind kind) {
  std::vector<std::string> out;
  std::error_code ec;
  if (!fs::is_directory(path, ec)) {
    Fail(what, path, "no such folder");
    return out;
  }
  if (recursive) {
    Collect(fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ec),
            pattern, kind, out, ec);
  } else {
    Collect(fs::directory_iterator(path, fs::directory_options::skip_permission_denied, ec), pattern,
            kind, out, ec);
  }
  // A walk that broke off half way gives nothing, since a caller could not tell a partial list
  // from a complete one.
  if (ec) {
    Fail(what, path, ec.message());
    out.clear();
    return out;
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

bool Directory::Exists(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool Directory::Create(const fs::path& path) {
  std::error_code ec;
  // The return value is not used because it is also false when the folder was already there.
  fs::create_directories(path, ec);
  if (fs::is_directory(path)) return true;
  Fail("Create", path, ec ? ec.message() : "a file is in the way");
  return false;
}

bool Directory::Delete(const fs::path& path) {
  std::error_code ec;
  // symlink_status looks at a link itself, so a link to a folder is refused below and the folder
  // it points to stays untouched.
  const auto status = fs::symlink_status(path, ec);
  if (!fs::exists(status)) return true;
  if (!fs::is_directory(status)) {
    Fail("Delete", path, "not a folder");
    return false;
  }
  fs::remove_all(path, ec);
  if (ec) {
    Fail("Delete", path, ec.message());
    return false;
  }
  return true;
}

std::vector<std::string> Directory::GetFiles(const fs::path& path, std::string_view pattern,
                                             bool recursive) {
  return List("GetFiles", path, pattern, recursive, EntryKind::Files);
}

std::vector<std::string> Directory::GetDirectories(const fs::path& path, std::string_view pattern,
                                                   bool recursive) {
  return List("GetDirectories", path, pattern, recursive, EntryKind::Directories);
}

bool Directory::MatchesPattern(std::string_view name, std::string_view pattern) {
  // Iterative wildcard match with one backtrack point for the latest "*".
  std::size_t n = 0, p = 0;
  // starP is the latest star and starN the name position where its run ends; a mismatch lets that
  // star take one more character. With "aab" and "*ab", the second "a" fails against "b", so
  // matching resumes at p = 1, n = 1 and succeeds.
  std::size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Leftover pattern means no match: "a?" fails for "a", while "a*" passes because trailing stars
  // were skipped.
  return p == pattern.size();
}

}  // namespace engine
