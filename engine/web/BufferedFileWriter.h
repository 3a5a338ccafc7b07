#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace engine {

// Appends to a file through a buffer of our own, so a large download costs
// one write call per kBufferSize bytes instead of one per stdio's 4 KiB.
// Every write call first checks that the path still names the open file:
// once the file was renamed away or replaced by someone else, nothing more
// is written into it (Write fails).
class BufferedFileWriter {
 public:
  static constexpr std::size_t kBufferSize = 1 << 20;

  BufferedFileWriter() = default;
  ~BufferedFileWriter();
  BufferedFileWriter(const BufferedFileWriter&) = delete;
  BufferedFileWriter& operator=(const BufferedFileWriter&) = delete;

  // Creates or truncates `path`, or with `append` continues it.
  bool Open(const std::filesystem::path& path, bool append);
  bool isOpen() const noexcept { return fd_ >= 0; }
  bool Write(std::span<const std::uint8_t> bytes);
  // Writes out the buffer; `sync` also waits for the disk.
  bool Flush(bool sync = false);
  // Flushes and closes; false when any write failed.
  bool Close(bool sync = false);
  // Closes without writing the buffer out (the file is being given up).
  void Discard();

  // Bytes in the file itself (what was there before Open included).
  std::uint64_t fileBytes() const noexcept { return fileBytes_; }
  // Why the last call failed.
  const std::string& error() const noexcept { return error_; }

 private:
  bool WriteOut(const std::uint8_t* data, std::size_t size);
  bool StillNamesOurFile();
  bool Fail(const std::string& what);

  std::filesystem::path path_;
  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t buffered_ = 0;
  std::uint64_t fileBytes_ = 0;
  std::string error_;
};

}  // namespace engine
