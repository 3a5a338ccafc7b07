#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

namespace corvane::server {

// One file of the content folder, opened for one answer. The descriptor is
// shared with the body writer, so a file replaced while it is being sent
// still goes out whole and matches the validators sent with it.
class StaticFile {
 public:
  enum class Lookup {
    Found,
    NotFound,  // missing, a folder, or hidden (a segment starting with ".")
    Refused,   // the name would leave the content folder
  };

  // urlPath is the decoded request path ("/catalog/x.bundle").
  static Lookup Open(const std::string& root, const std::string& urlPath, StaticFile& file);
  // What the name alone decides, before the folder is looked at: Refused,
  // NotFound, or Found for a name that may be served (symbolic links are
  // checked when opening).
  static Lookup CheckName(const std::string& urlPath);

  int fd() const { return handle_ ? handle_->fd : -1; }
  std::shared_ptr<const void> keepAlive() const { return handle_; }
  uint64_t size() const { return size_; }
  std::time_t modified() const { return modified_; }
  // Strong validator from size, modification time (nanoseconds) and inode:
  // any rewrite or replacement of the file changes it.
  const std::string& etag() const { return etag_; }
  const std::string& lastModified() const { return lastModified_; }
  const std::string& path() const { return path_; }

 private:
  struct Handle {
    int fd = -1;
    ~Handle();
  };
  std::shared_ptr<Handle> handle_;
  uint64_t size_ = 0;
  std::time_t modified_ = 0;
  std::string etag_;
  std::string lastModified_;
  std::string path_;
};

}  // namespace corvane::server
