/*
 * Runs queued tasks on one worker thread, with the lock released during each task so that tasks
 * can post more. Stop wakes both the worker and threads waiting in Flush.
 */
#include "engine/native/NativeThread.h"

#include <exception>
#include <string>

#include "engine/core/Debug.h"

namespace engine {

NativeThread::NativeThread() : thread_([this] { Run(); }) {}

NativeThread::~NativeThread() { Stop(); }

void NativeThread::Post(std::function<void()> task) {
  {
    std::lock_guard lock(queueLock_);
    if (stopping_) return;
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void NativeThread::Flush() {
  if (IsCurrent()) return;
  std::unique_lock lock(queueLock_);
  // The queue alone is not enough, since a running task has already left it; busy_ covers that
  // gap.
  drained_.wait(lock, [this] { return stopping_ || (queue_.empty() && !busy_); });
}

void NativeThread::Stop() {
  {
    std::lock_guard lock(queueLock_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  drained_.notify_all();
  if (!thread_.joinable()) return;
  // Stopping from a task of this thread cannot wait for itself.
  if (IsCurrent()) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

void NativeThread::Run() {
  std::unique_lock lock(queueLock_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    std::function<void()> task = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    try {
      task();
    } catch (const std::exception& error) {
      Debug::LogError(std::string("native thread: task failed: ") + error.what());
    }
    // Destroys the task's captures while unlocked and before busy_ clears, so they are gone when
    // Flush sees the queue drained.
    task = nullptr;
    lock.lock();
    busy_ = false;
    if (queue_.empty()) drained_.notify_all();
  }
}

}  // namespace engine
