#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/web/StreamHasher.h"

namespace engine {

// A StreamHasher fed from the main thread and run on a worker thread, so a
// large download hashes while the next bytes arrive instead of in between.
// Bytes are copied into 256 KiB blocks; at most kMaxQueued blocks wait, after
// which Update blocks (memory stays bounded whatever the link speed).
// The block queue and its lock are this object's own; the worker lives
// from the first full block until FinishHex, Reset or destruction.
class BackgroundHasher {
 public:
  static constexpr std::size_t kBlockSize = 256 * 1024;
  static constexpr std::size_t kMaxQueued = 16;

  explicit BackgroundHasher(HashAlgorithm algorithm);
  ~BackgroundHasher();
  BackgroundHasher(const BackgroundHasher&) = delete;
  BackgroundHasher& operator=(const BackgroundHasher&) = delete;

  HashAlgorithm algorithm() const noexcept { return hasher_.algorithm(); }
  void Update(std::span<const std::uint8_t> bytes);
  // Waits for the queued bytes; lower-case hex digest; restarts afterwards.
  std::string FinishHex();
  // Drops everything hashed so far.
  void Reset();

 private:
  void Push(std::vector<std::uint8_t> block);
  void Drain();  // waits until the worker hashed every queued block
  void Stop();
  void Run();

  StreamHasher hasher_;  // touched by the worker while it runs, else by the caller
  std::vector<std::uint8_t> block_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::vector<std::uint8_t>> queue_;
  bool busy_ = false;  // the worker holds a block
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace engine
