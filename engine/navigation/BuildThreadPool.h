#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// Worker threads for tiled builds. ParallelFor hands out runs of indices
// to the workers and the calling thread and returns when all are done;
// one ParallelFor runs at a time (a second caller waits its turn).
class BuildThreadPool {
 public:
  static BuildThreadPool& Instance();

  ~BuildThreadPool();
  BuildThreadPool(const BuildThreadPool&) = delete;
  BuildThreadPool& operator=(const BuildThreadPool&) = delete;

  // Threads taking part, the caller included (1 = build on the caller only).
  // Defaults to the machine's cores.
  int threadCount() const;
  void setThreadCount(int count);

  void ParallelFor(int count, const std::function<void(int)>& body);

 private:
  BuildThreadPool();
  void StartWorkers(int workers);
  void StopWorkers();
  void WorkerLoop();
  void RunIndices();

  std::mutex callLock_;  // one ParallelFor at a time
  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::vector<std::thread> workers_;
  const std::function<void(int)>* body_ = nullptr;
  int count_ = 0;
  int next_ = 0;
  int active_ = 0;
  unsigned generation_ = 0;
  bool stopping_ = false;
};

}  // namespace engine
