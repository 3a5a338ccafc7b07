#include "engine/navigation/BuildThreadPool.h"

#include <algorithm>

namespace engine {

BuildThreadPool& BuildThreadPool::Instance() {
  static BuildThreadPool pool;
  return pool;
}

BuildThreadPool::BuildThreadPool() {
  StartWorkers(std::max(1, static_cast<int>(std::thread::hardware_concurrency())) - 1);
}

BuildThreadPool::~BuildThreadPool() { StopWorkers(); }

int BuildThreadPool::threadCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<int>(workers_.size()) + 1;
}

void BuildThreadPool::setThreadCount(int count) {
  std::lock_guard<std::mutex> call(callLock_);
  StopWorkers();
  StartWorkers(std::max(1, count) - 1);
}

void BuildThreadPool::StartWorkers(int workers) {
  std::lock_guard<std::mutex> guard(lock_);
  stopping_ = false;
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

void BuildThreadPool::StopWorkers() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
  std::lock_guard<std::mutex> guard(lock_);
  workers_.clear();
}

void BuildThreadPool::RunIndices() {
  std::unique_lock<std::mutex> guard(lock_);
  while (body_ != nullptr && next_ < count_) {
    // Small pieces for few items (tiles), runs of them for many (sources).
    const int chunk = std::max(1, count_ / (static_cast<int>(workers_.size() + 1) * 8));
    const int first = next_;
    const int last = std::min(count_, first + chunk);
    next_ = last;
    const std::function<void(int)>* body = body_;
    ++active_;
    guard.unlock();
    for (int index = first; index < last; ++index) (*body)(index);
    guard.lock();
    if (--active_ == 0 && next_ >= count_) finished_.notify_all();
  }
}

void BuildThreadPool::WorkerLoop() {
  unsigned seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> guard(lock_);
      wake_.wait(guard, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
    }
    RunIndices();
  }
}

void BuildThreadPool::ParallelFor(int count, const std::function<void(int)>& body) {
  if (count <= 0) return;
  std::lock_guard<std::mutex> call(callLock_);
  {
    std::lock_guard<std::mutex> guard(lock_);
    body_ = &body;
    count_ = count;
    next_ = 0;
    ++generation_;
  }
  wake_.notify_all();
  RunIndices();
  std::unique_lock<std::mutex> guard(lock_);
  finished_.wait(guard, [&] { return next_ >= count_ && active_ == 0; });
  body_ = nullptr;
}

}  // namespace engine
