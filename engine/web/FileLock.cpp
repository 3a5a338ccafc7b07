/*
 * Takes a non-blocking exclusive flock and keeps its descriptor open for as long as the lock is
 * held.
 */
#include "engine/web/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace engine {

FileLock::Outcome FileLock::TryLock(const std::filesystem::path& path) {
  // A lock already held is given up first, even if the new attempt then fails.
  Unlock();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return Outcome::Failed;
  int locked = ::flock(fd, LOCK_EX | LOCK_NB);
  while (locked != 0 && errno == EINTR) locked = ::flock(fd, LOCK_EX | LOCK_NB);
  if (locked != 0) {
    // Read errno before close, which may overwrite it.
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return busy ? Outcome::Busy : Outcome::Failed;
  }
  fd_ = fd;
  return Outcome::Taken;
}

void FileLock::Unlock() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the last descriptor of the open file drops the lock
  fd_ = -1;
}

bool FileLock::IsHeld(const std::filesystem::path& path) {
  // Without O_CREAT, asking never creates the lock file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

}  // namespace engine
