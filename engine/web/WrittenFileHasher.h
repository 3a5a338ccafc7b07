#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/web/StreamHasher.h"

namespace engine {

// Hashes a file while it is being written, on a worker thread that reads
// the file itself (from the page cache, through its own descriptor), so the
// digest is of what is on disk, not of the bytes we meant to write. The
// writer says how far the file has got (Advance); the worker never reads
// past that until FinishHex, which reads on to the end of the file.
// The worker lives from Start until FinishHex, Stop or destruction.
class WrittenFileHasher {
 public:
  static constexpr std::size_t kReadSize = 1 << 20;

  explicit WrittenFileHasher(HashAlgorithm algorithm) : hasher_(algorithm) {}
  ~WrittenFileHasher();
  WrittenFileHasher(const WrittenFileHasher&) = delete;
  WrittenFileHasher& operator=(const WrittenFileHasher&) = delete;

  HashAlgorithm algorithm() const noexcept { return hasher_.algorithm(); }
  // Starts over on `path`; false when it cannot be opened for reading.
  bool Start(const std::filesystem::path& path);
  // The file now holds at least `bytes`.
  void Advance(std::uint64_t bytes);
  // Hashes to the end of the file and answers the lower-case hex digest;
  // nothing when the file could not be read. `hashedBytes`: the file's
  // length as read.
  std::optional<std::string> FinishHex(std::uint64_t& hashedBytes);
  // Gives up: stops the worker and forgets the file.
  void Stop();

 private:
  void Run();

  StreamHasher hasher_;  // the worker's while it runs
  std::mutex lock_;
  std::condition_variable changed_;
  int fd_ = -1;
  std::uint64_t available_ = 0;  // bytes the writer says are in the file
  std::uint64_t hashed_ = 0;
  bool finishing_ = false;  // read on to the end of the file
  bool stop_ = false;
  bool done_ = false;       // the worker reached the end (or failed)
  bool readFailed_ = false;
  std::thread worker_;
};

}  // namespace engine
