#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/ISystem.h"
#include "engine/core/Ref.h"
#include "engine/navigation/NavMeshBuildJob.h"
#include "engine/navigation/NavMeshUpdateOperation.h"

namespace engine {

// Asynchronous navmesh updates. One worker thread runs the jobs in order;
// finished jobs are applied on the main thread at the start of a frame
// (FramePhase::FrameStart), so a frame never waits on a build and never sees
// half an update. Per data at most one job runs and one waits: a request
// while one waits replaces the waiting job's inputs and answers the same
// operation (the newest inputs win; nothing races).
//
// Lock: `lock_` guards the three lists; jobs are run outside it.
class NavMeshUpdateQueue final : public ISystem {
 public:
  static NavMeshUpdateQueue& Instance();
  ~NavMeshUpdateQueue() override;

  Ref<NavMeshUpdateOperation> Enqueue(Ref<NavMeshData> data, std::unique_ptr<NavMeshBuildJob> job);
  // Blocks until the worker has nothing left to run; results still arrive
  // at the next frame start. For tests and tools, never inside a frame.
  void WaitForWorker();
  // While held, the worker takes the next job but does not run it yet, so
  // that tests can send requests while one is running. WaitForRunning blocks
  // until the worker has taken a job.
  void HoldJobs(bool hold);
  void WaitForRunning();
  // Main thread: applies finished jobs now.
  void ApplyFinished();
  bool idle() const;

  void Tick(FramePhase phase) override;

 private:
  NavMeshUpdateQueue();
  struct Entry {
    Ref<NavMeshData> data;
    Ref<NavMeshUpdateOperation> operation;
    std::unique_ptr<NavMeshBuildJob> job;
  };
  void WorkerLoop();

  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable drained_;
  std::condition_variable taken_;
  std::condition_variable released_;
  std::deque<Entry> waiting_;
  std::unique_ptr<Entry> running_;
  std::vector<Entry> finished_;
  bool stopping_ = false;
  bool hold_ = false;
  bool registered_ = false;
  std::thread worker_;
};

}  // namespace engine
