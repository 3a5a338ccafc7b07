#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace engine {

// Appends to a file through 1 MiB blocks of our own, written by a worker
// thread: one write call per block instead of one per stdio's 4 KiB, and
// the page-cache copy of one block overlaps the receiving of the next.
// Write only copies (and waits only while kBlocks blocks are queued, so
// memory stays bounded when the disk is slower than the network).
// Every write call first checks that the path still names the open file:
// once the file was renamed away or replaced by someone else, nothing more
// is written into it and the writer fails.
// The block queue and its lock are this object's own; the worker lives
// from Open to Close or Discard.
class BufferedFileWriter {
 public:
  static constexpr std::size_t kBlockSize = 1 << 20;
  static constexpr std::size_t kBlocks = 3;

  BufferedFileWriter() = default;
  ~BufferedFileWriter();
  BufferedFileWriter(const BufferedFileWriter&) = delete;
  BufferedFileWriter& operator=(const BufferedFileWriter&) = delete;

  // Creates or truncates `path`, or with `append` continues it.
  bool Open(const std::filesystem::path& path, bool append);
  bool isOpen() const noexcept { return fd_ >= 0; }
  bool Write(std::span<const std::uint8_t> bytes);
  // Waits until every byte given so far is in the file; `sync` also waits
  // for the disk.
  bool Flush(bool sync = false);
  // Flushes and closes; false when any write failed.
  bool Close(bool sync = false);
  // Closes without writing the rest out (the file is being given up).
  void Discard();

  // Bytes in the file itself (what was there before Open included); the
  // worker raises it as blocks land.
  std::uint64_t fileBytes() const noexcept { return fileBytes_.load(std::memory_order_acquire); }
  // Why writing failed; empty while it did not.
  std::string error() const;

 private:
  struct Block {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
  };

  bool Submit();
  void Run();
  bool WriteOut(const Block& block);
  bool StillNamesOurFile();
  void StopWorker();
  bool Fail(const std::string& what);

  std::filesystem::path path_;
  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  Block filling_;  // the main thread's
  std::atomic<std::uint64_t> fileBytes_{0};

  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Block> queued_;
  std::vector<Block> spare_;
  bool writing_ = false;  // the worker holds a block
  bool stop_ = false;
  bool failed_ = false;
  std::string error_;
  std::thread worker_;
};

}  // namespace engine
