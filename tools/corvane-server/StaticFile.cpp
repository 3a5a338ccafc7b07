#include "tools/corvane-server/StaticFile.h"

#include "engine/io/Path.h"
#include "tools/corvane-server/HttpDate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace corvane::server {
namespace {

// Any failure, such as a missing file, gives an empty string, so callers must test for that before
// comparing.
std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// Walks the segments between slashes: "a/.git/x" is hidden at its second segment. A lone "." is
// too short to count, and ".." is left to the path checks.
bool HasHiddenSegment(const std::string& relative) {
  size_t start = 0;
  while (start <= relative.size()) {
    const size_t end = relative.find('/', start);
    const std::string segment = relative.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (segment.size() > 1 && segment[0] == '.' && segment != "..") return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

}  // namespace

StaticFile::Handle::~Handle() {
  if (fd >= 0) ::close(fd);
}

StaticFile::Lookup StaticFile::CheckName(const std::string& urlPath) {
  if (urlPath.empty() || urlPath[0] != '/') return Lookup::Refused;
  const std::string relative = urlPath.substr(1);
  // A backslash would become a separator in the joined name: refuse it rather
  // than guess what the client meant.
  if (relative.find('\\') != std::string::npos) return Lookup::Refused;
  if (!engine::Path::SafeJoin("/", relative)) return relative.empty() ? Lookup::NotFound : Lookup::Refused;
  if (HasHiddenSegment(relative)) return Lookup::NotFound;
  return Lookup::Found;
}

StaticFile::Lookup StaticFile::Open(const std::string& root, const std::string& urlPath, StaticFile& file) {
  const Lookup named = CheckName(urlPath);
  if (named != Lookup::Found) return named;
  const auto joined = engine::Path::SafeJoin(root, urlPath.substr(1));
  if (!joined) return Lookup::Refused;

  // The lexical check trusts symbolic links; the real path must stay inside too.
  const std::string realRoot = RealPath(root);
  const std::string realFile = RealPath(*joined);
  if (realRoot.empty() || realFile.empty()) return Lookup::NotFound;
  if (realFile.compare(0, realRoot.size(), realRoot) != 0 || realFile.size() <= realRoot.size() ||
      (realRoot != "/" && realFile[realRoot.size()] != '/')) {
    return Lookup::Refused;
  }

  auto handle = std::make_shared<Handle>();
  handle->fd = ::open(realFile.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (handle->fd < 0 || ::fstat(handle->fd, &info) != 0 || !S_ISREG(info.st_mode)) return Lookup::NotFound;

  file.handle_ = std::move(handle);
  file.size_ = static_cast<uint64_t>(info.st_size);
  file.modified_ = info.st_mtim.tv_sec;
  const auto nanoseconds = static_cast<unsigned long long>(info.st_mtim.tv_sec) * 1000000000ULL +
                           static_cast<unsigned long long>(info.st_mtim.tv_nsec);
  char tag[96];
  std::snprintf(tag, sizeof tag, "\"%llx-%llx-%llx\"", static_cast<unsigned long long>(info.st_size), nanoseconds,
                static_cast<unsigned long long>(info.st_ino));
  file.etag_ = tag;
  file.lastModified_ = HttpDate::Format(info.st_mtim.tv_sec);
  file.path_ = realFile;
  return Lookup::Found;
}

}  // namespace corvane::server
