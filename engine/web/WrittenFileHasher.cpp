/*
 * Computes a file's digest on a worker thread while another thread is still writing the file.
 * Start opens the file and launches Run, Advance raises the limit Run may read to, and FinishHex
 * lifts that limit, waits for the end and collects the digest. The counters and flags are shared
 * under lock_, and one condition variable wakes both sides.
 */
#include "engine/web/WrittenFileHasher.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <memory>

namespace engine {

WrittenFileHasher::~WrittenFileHasher() { Stop(); }

bool WrittenFileHasher::Start(const std::filesystem::path& path) {
  // Ends any earlier worker first, since the fields below are reset without the lock.
  Stop();
  hasher_.Reset();
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return false;
  available_ = 0;
  hashed_ = 0;
  finishing_ = stop_ = done_ = readFailed_ = false;
  worker_ = std::thread([this] { Run(); });
  return true;
}

void WrittenFileHasher::Advance(std::uint64_t bytes) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Smaller or repeated values are ignored, so the limit never moves back.
    if (bytes <= available_) return;
    available_ = bytes;
  }
  changed_.notify_all();
}

void WrittenFileHasher::Run() {
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kReadSize]);
  std::unique_lock<std::mutex> guard(lock_);
  for (;;) {
    changed_.wait(guard, [this] { return stop_ || finishing_ || available_ > hashed_; });
    if (stop_) return;
    const std::uint64_t limit = finishing_ ? std::numeric_limits<std::uint64_t>::max() : available_;
    const std::uint64_t offset = hashed_;
    // With 3 MiB announced and 2.5 MiB hashed, this asks for 0.5 MiB.
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kReadSize, limit - offset));
    // Reading and hashing run unlocked so that Advance doesn't have to wait for the disk.
    guard.unlock();
    ssize_t got = ::pread(fd_, buffer.get(), want, static_cast<off_t>(offset));
    while (got < 0 && errno == EINTR) got = ::pread(fd_, buffer.get(), want, static_cast<off_t>(offset));
    if (got > 0) hasher_.Update({buffer.get(), static_cast<std::size_t>(got)});
    guard.lock();
    if (got > 0) {
      hashed_ += static_cast<std::uint64_t>(got);
      continue;
    }
    // The end of the file: final only once the writer is done with it.
    readFailed_ = got < 0;
    if (finishing_ || readFailed_) {
      done_ = true;
      changed_.notify_all();
      return;
    }
    // Shorter than announced (someone else cut it): wait for the finish.
    changed_.wait(guard, [this] { return stop_ || finishing_; });
  }
}

std::optional<std::string> WrittenFileHasher::FinishHex(std::uint64_t& hashedBytes) {
  hashedBytes = 0;
  // No worker means a failed Start, a Stop or an earlier FinishHex.
  if (!worker_.joinable()) return std::nullopt;
  {
    std::unique_lock<std::mutex> guard(lock_);
    finishing_ = true;
    changed_.notify_all();
    changed_.wait(guard, [this] { return done_; });
  }
  // After the join, the hasher and counters can be read without the lock.
  worker_.join();
  const bool failed = readFailed_;
  hashedBytes = hashed_;
  ::close(fd_);
  fd_ = -1;
  std::string digest = hasher_.FinishHex();
  if (failed) return std::nullopt;
  return digest;
}

void WrittenFileHasher::Stop() {
  if (worker_.joinable()) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      stop_ = true;
    }
    changed_.notify_all();
    worker_.join();
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace engine
