#pragma once

#include <filesystem>

namespace engine {

// An exclusive advisory lock (flock) on a lock file, taken without ever
// waiting. It excludes other processes as well as other FileLocks of this
// process (each holds its own open file). The kernel drops it when the
// process dies, so a killed writer never leaves a stale lock. The lock
// file itself stays: removing it would let two writers lock two files.
class FileLock {
 public:
  enum class Outcome { Taken, Busy, Failed };

  FileLock() = default;
  ~FileLock() { Unlock(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Creates `path` when missing and locks it; Busy when someone holds it.
  Outcome TryLock(const std::filesystem::path& path);
  void Unlock();
  bool held() const noexcept { return fd_ >= 0; }

  // Whether someone holds the lock on `path` right now (false when the
  // file is missing).
  static bool IsHeld(const std::filesystem::path& path);

 private:
  int fd_ = -1;
};

}  // namespace engine
