/*
 * Copies the caller's bytes into fixed-size blocks and lets a worker thread write them to the
 * file. A block travels from filling_ through queued_ to the worker, then to spare_, where Write
 * picks it up again. The condition variable changed_ serves both sides: new blocks and stop
 * requests wake the worker, finished blocks and failures wake the caller. A failure sticks until
 * the next Open.
 */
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
  {
    std::lock_guard<std::mutex> guard(lock_);
    failed_ = false;
    error_.clear();
  }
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
  fileBytes_.store(static_cast<std::uint64_t>(info.st_size), std::memory_order_release);
  // No worker is running here, so stop_ can be reset without the lock; left true, it would end the
  // new worker at once.
  stop_ = false;
  worker_ = std::thread([this] { Run(); });
  return true;
}

// True means copied, not written: a disk error shows up when a block is fetched or submitted, or
// in Flush or Close. For example, 2.5 MiB given to an empty writer submits two blocks and leaves
// 512 KiB in filling_.
bool BufferedFileWriter::Write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return Fail("Cannot write " + path_.string() + ": not open");
  while (!bytes.empty()) {
    if (!filling_.bytes) {
      std::unique_lock<std::mutex> guard(lock_);
      changed_.wait(guard, [this] { return failed_ || queued_.size() < kBlocks; });
      if (failed_) return false;
      if (!spare_.empty()) {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
      }
      guard.unlock();
      if (!filling_.bytes) filling_.bytes = std::make_unique<std::uint8_t[]>(kBlockSize);
      filling_.size = 0;
    }
    const std::size_t take = std::min(bytes.size(), kBlockSize - filling_.size);
    std::memcpy(filling_.bytes.get() + filling_.size, bytes.data(), take);
    filling_.size += take;
    bytes = bytes.subspan(take);
    if (filling_.size == kBlockSize && !Submit()) return false;
  }
  return true;
}

bool BufferedFileWriter::Submit() {
  std::lock_guard<std::mutex> guard(lock_);
  if (failed_) return false;
  queued_.push_back(std::move(filling_));
  filling_ = Block{};
  changed_.notify_all();
  return true;
}

bool BufferedFileWriter::Flush(bool sync) {
  if (fd_ < 0) return Fail("Cannot write " + path_.string() + ": not open");
  if (filling_.bytes && filling_.size > 0 && !Submit()) return false;
  std::unique_lock<std::mutex> guard(lock_);
  // An empty queue is not enough, because the worker pops a block before writing it; writing_
  // covers that gap.
  changed_.wait(guard, [this] { return failed_ || (queued_.empty() && !writing_); });
  if (failed_) return false;
  guard.unlock();
  if (sync && ::fsync(fd_) != 0) return Fail("Cannot write " + path_.string() + ": " + std::strerror(errno));
  return true;
}

bool BufferedFileWriter::Close(bool sync) {
  if (fd_ < 0) return error().empty();
  // Flush must come before StopWorker, since the worker quits on stop_ without draining the queue.
  const bool flushed = Flush(sync);
  StopWorker();
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (flushed && !closed) return Fail("Cannot write " + path_.string() + ": " + std::strerror(errno));
  return flushed;
}

void BufferedFileWriter::Discard() {
  // Join first: the worker still uses fd_, and a closed descriptor number may be reused for
  // another file.
  StopWorker();
  filling_ = Block{};
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void BufferedFileWriter::StopWorker() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
  }
  changed_.notify_all();
  worker_.join();
  std::lock_guard<std::mutex> guard(lock_);
  queued_.clear();  // only left when given up
}

void BufferedFileWriter::Run() {
  std::unique_lock<std::mutex> guard(lock_);
  for (;;) {
    changed_.wait(guard, [this] { return stop_ || !queued_.empty(); });
    if (stop_) return;
    Block block = std::move(queued_.front());
    queued_.pop_front();
    writing_ = true;
    // The lock is released so that Write can queue blocks meanwhile, and because Fail, reached
    // through WriteOut, takes lock_ itself.
    guard.unlock();
    const bool ok = WriteOut(block);
    guard.lock();
    writing_ = false;
    if (spare_.size() < kBlocks) spare_.push_back(std::move(block));
    // Writing later blocks after a failed one would leave a gap in the file.
    if (!ok) queued_.clear();
    changed_.notify_all();
  }
}

bool BufferedFileWriter::WriteOut(const Block& block) {
  if (!StillNamesOurFile()) return false;
  const std::uint8_t* data = block.bytes.get();
  std::size_t size = block.size;
  while (size > 0) {
    // write may take only part of the block, so the loop advances by what was accepted.
    const ssize_t wrote = ::write(fd_, data, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return Fail("Cannot write " + path_.string() + ": " + std::strerror(errno));
    data += wrote;
    size -= static_cast<std::size_t>(wrote);
    fileBytes_.fetch_add(static_cast<std::uint64_t>(wrote), std::memory_order_acq_rel);
  }
  return true;
}

bool BufferedFileWriter::StillNamesOurFile() {
  struct stat info {};
  if (::stat(path_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_) return true;
  return Fail("Cannot write " + path_.string() + ": the file was moved or replaced meanwhile");
}

bool BufferedFileWriter::Fail(const std::string& what) {
  std::lock_guard<std::mutex> guard(lock_);
  // Keeps the first reason; later failures are usually consequences of it.
  if (!failed_) error_ = what;
  failed_ = true;
  changed_.notify_all();
  return false;
}

std::string BufferedFileWriter::error() const {
  std::lock_guard<std::mutex> guard(lock_);
  return error_;
}

}  // namespace engine
