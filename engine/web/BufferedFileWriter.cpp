#include "engine/web/BufferedFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

BufferedFileWriter::~BufferedFileWriter() { Discard(); }

bool BufferedFileWriter::Open(const std::filesystem::path& path, bool append) {
  Discard();
  error_.clear();
  path_ = path;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644);
  if (fd_ < 0) return Fail("Cannot create " + path.string());
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    Discard();
    return Fail("Cannot create " + path.string());
  }
  device_ = info.st_dev;
  inode_ = info.st_ino;
  fileBytes_ = static_cast<std::uint64_t>(info.st_size);
  if (!buffer_) buffer_ = std::make_unique<std::uint8_t[]>(kBufferSize);
  return true;
}

bool BufferedFileWriter::Write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return Fail("Cannot write " + path_.string() + ": not open");
  // A chunk as large as the buffer skips the copy.
  if (buffered_ == 0 && bytes.size() >= kBufferSize) return WriteOut(bytes.data(), bytes.size());
  while (!bytes.empty()) {
    const std::size_t take = std::min(bytes.size(), kBufferSize - buffered_);
    std::memcpy(buffer_.get() + buffered_, bytes.data(), take);
    buffered_ += take;
    bytes = bytes.subspan(take);
    if (buffered_ == kBufferSize && !Flush()) return false;
  }
  return true;
}

bool BufferedFileWriter::Flush(bool sync) {
  if (fd_ < 0) return Fail("Cannot write " + path_.string() + ": not open");
  if (buffered_ > 0) {
    const std::size_t size = buffered_;
    buffered_ = 0;
    if (!WriteOut(buffer_.get(), size)) return false;
  }
  if (sync && ::fsync(fd_) != 0) return Fail("Cannot write " + path_.string() + ": " + std::strerror(errno));
  return true;
}

bool BufferedFileWriter::Close(bool sync) {
  if (fd_ < 0) return error_.empty();
  const bool flushed = Flush(sync);
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (flushed && !closed) return Fail("Cannot write " + path_.string() + ": " + std::strerror(errno));
  return flushed;
}

void BufferedFileWriter::Discard() {
  buffered_ = 0;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool BufferedFileWriter::WriteOut(const std::uint8_t* data, std::size_t size) {
  if (!StillNamesOurFile()) return false;
  while (size > 0) {
    const ssize_t wrote = ::write(fd_, data, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return Fail("Cannot write " + path_.string() + ": " + std::strerror(errno));
    data += wrote;
    size -= static_cast<std::size_t>(wrote);
    fileBytes_ += static_cast<std::uint64_t>(wrote);
  }
  return true;
}

bool BufferedFileWriter::StillNamesOurFile() {
  struct stat info {};
  if (::stat(path_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_) return true;
  return Fail("Cannot write " + path_.string() + ": the file was moved or replaced meanwhile");
}

bool BufferedFileWriter::Fail(const std::string& what) {
  error_ = what;
  return false;
}

}  // namespace engine
