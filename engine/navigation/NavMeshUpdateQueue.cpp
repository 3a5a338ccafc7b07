/*
 * Runs navmesh build jobs on a worker thread and hands the results back to the main thread. An
 * entry moves from waiting_ to running_ to finished_, with each move made under lock_, and
 * ApplyFinished then takes it out at frame start.
 */
#include "engine/navigation/NavMeshUpdateQueue.h"

#include "engine/core/Runtime.h"
#include "engine/navigation/BuildThreadPool.h"
#include "engine/navigation/NavMeshWorld.h"

namespace engine {

NavMeshUpdateQueue& NavMeshUpdateQueue::Instance() {
  static NavMeshUpdateQueue queue;
  return queue;
}

// The pool is made first so that it outlives the worker, which may be in a build at exit.
NavMeshUpdateQueue::NavMeshUpdateQueue() {
  BuildThreadPool::Instance();
  worker_ = std::thread([this] { WorkerLoop(); });
}

// A build in progress is finished before join() returns, while jobs still waiting are not run.
// Both conditions are notified because the worker may be waiting for work or held by HoldJobs.
NavMeshUpdateQueue::~NavMeshUpdateQueue() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  released_.notify_all();
  worker_.join();
}

// Call from one thread, since registered_ is used outside the lock. Only waiting entries are
// matched, so a request for data whose job is already running gets an entry and operation of its
// own.
Ref<NavMeshUpdateOperation> NavMeshUpdateQueue::Enqueue(Ref<NavMeshData> data, std::unique_ptr<NavMeshBuildJob> job) {
  if (!registered_) {
    Runtime::AddSystem(this, FramePhase::FrameStart);
    registered_ = true;
  }
  std::lock_guard<std::mutex> guard(lock_);
  for (Entry& entry : waiting_) {
    if (entry.data == data) {
      entry.job = std::move(job);
      return entry.operation;
    }
  }
  Ref<NavMeshUpdateOperation> operation(new NavMeshUpdateOperation(data));
  waiting_.push_back(Entry{std::move(data), operation, std::move(job)});
  wake_.notify_all();
  return operation;
}

void NavMeshUpdateQueue::WorkerLoop() {
  std::unique_lock<std::mutex> guard(lock_);
  for (;;) {
    wake_.wait(guard, [&] { return stopping_ || !waiting_.empty(); });
    if (stopping_) return;
    running_ = std::make_unique<Entry>(std::move(waiting_.front()));
    waiting_.pop_front();
    taken_.notify_all();
    released_.wait(guard, [&] { return !hold_ || stopping_; });
    if (stopping_) return;
    guard.unlock();
    // Only the worker changes running_, so it may use it here without the lock.
    running_->job->Run();
    guard.lock();
    finished_.push_back(std::move(*running_));
    running_.reset();
    if (waiting_.empty()) drained_.notify_all();
  }
}

void NavMeshUpdateQueue::WaitForWorker() {
  std::unique_lock<std::mutex> guard(lock_);
  drained_.wait(guard, [&] { return waiting_.empty() && running_ == nullptr; });
}

void NavMeshUpdateQueue::HoldJobs(bool hold) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    hold_ = hold;
  }
  released_.notify_all();
}

// Hold jobs first: an unheld job can finish and clear running_ before this thread wakes.
void NavMeshUpdateQueue::WaitForRunning() {
  std::unique_lock<std::mutex> guard(lock_);
  taken_.wait(guard, [&] { return running_ != nullptr; });
}

bool NavMeshUpdateQueue::idle() const {
  std::lock_guard<std::mutex> guard(lock_);
  return waiting_.empty() && running_ == nullptr && finished_.empty();
}

void NavMeshUpdateQueue::ApplyFinished() {
  std::vector<Entry> done;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Swapping the list out lets the entries be applied without the lock, so a completion handler
    // can call Enqueue without deadlocking.
    done.swap(finished_);
  }
  for (Entry& entry : done) {
    const bool alive = entry.data->IsAlive();
    if (alive) {
      entry.job->ApplyTo(*entry.data);
      NavMeshWorld::Instance().DataChanged(*entry.data);
    }
    // Finishing comes last so that handlers find the new tiles already in the world.
    entry.operation->Finish(alive);
  }
}

void NavMeshUpdateQueue::Tick(FramePhase phase) {
  if (phase == FramePhase::FrameStart) ApplyFinished();
}

}  // namespace engine
