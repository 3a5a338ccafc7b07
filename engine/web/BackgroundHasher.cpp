/*
 * Collects incoming bytes into blocks and hashes the full ones on a worker thread, in arrival
 * order. The caller fills block_ without locking; while the worker runs, queue_, busy_ and stop_
 * are shared under lock_, and changed_ wakes both sides. FinishHex drains the queue, joins the
 * worker and only then hashes the partial last block, which keeps the bytes in order.
 */
#include "engine/web/BackgroundHasher.h"

#include <algorithm>

namespace engine {

BackgroundHasher::BackgroundHasher(HashAlgorithm algorithm) : hasher_(algorithm) {}

BackgroundHasher::~BackgroundHasher() { Stop(); }

void BackgroundHasher::Update(std::span<const std::uint8_t> bytes) {
  if (algorithm() == HashAlgorithm::None) return;
  while (!bytes.empty()) {
    if (block_.capacity() < kBlockSize) block_.reserve(kBlockSize);
    // With an empty block_, 300 KiB of input fills and pushes one 256 KiB block and leaves 44 KiB
    // behind.
    const std::size_t take = std::min(bytes.size(), kBlockSize - block_.size());
    block_.insert(block_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
    bytes = bytes.subspan(take);
    if (block_.size() == kBlockSize) Push(std::move(block_));
  }
}

void BackgroundHasher::Push(std::vector<std::uint8_t> block) {
  block_ = {};  // moved from: start the next block afresh
  std::unique_lock<std::mutex> guard(lock_);
  if (!worker_.joinable()) {
    // An earlier Stop leaves this true. A new worker would then exit at its first empty queue
    // while still joinable, and later blocks would never be hashed.
    stop_ = false;
    worker_ = std::thread([this] { Run(); });
  }
  changed_.wait(guard, [this] { return queue_.size() < kMaxQueued; });
  queue_.push_back(std::move(block));
  changed_.notify_all();
}

void BackgroundHasher::Run() {
  std::unique_lock<std::mutex> guard(lock_);
  for (;;) {
    changed_.wait(guard, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stop asked and nothing left
    std::vector<std::uint8_t> block = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    changed_.notify_all();
    // Hashing runs unlocked so the caller can queue more meanwhile; busy_ makes Drain wait for the
    // block already taken off the queue.
    guard.unlock();
    hasher_.Update(block);
    guard.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

void BackgroundHasher::Drain() {
  std::unique_lock<std::mutex> guard(lock_);
  changed_.wait(guard, [this] { return queue_.empty() && !busy_; });
}

void BackgroundHasher::Stop() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
  }
  changed_.notify_all();
  // The worker returns only once the queue is empty, so this join also waits for queued blocks,
  // even on Reset.
  if (worker_.joinable()) worker_.join();
  queue_.clear();
}

std::string BackgroundHasher::FinishHex() {
  Drain();
  Stop();
  hasher_.Update(block_);  // the worker is gone: the tail is ours
  block_.clear();
  return hasher_.FinishHex();
}

void BackgroundHasher::Reset() {
  Stop();
  block_.clear();
  hasher_.Reset();
}

}  // namespace engine
