#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

// The native side's own thread: runs posted tasks one at a time in post
// order. The task queue is guarded by queueLock_; nothing else is shared.
class NativeThread {
 public:
  NativeThread();
  ~NativeThread();
  NativeThread(const NativeThread&) = delete;
  NativeThread& operator=(const NativeThread&) = delete;

  // Any thread; ignored once stopped.
  void Post(std::function<void()> task);
  // Waits until every task posted before the call has run. Returns at once
  // on the native thread itself (it would wait for itself) and once stopped.
  void Flush();
  // Drops what is still queued, lets the running task end and joins.
  void Stop();
  bool IsCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  void Run();

  std::mutex queueLock_;
  std::condition_variable wake_;
  std::condition_variable drained_;
  std::deque<std::function<void()>> queue_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace engine
