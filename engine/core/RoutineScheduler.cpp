/*
 * Owns the started routines and resumes each one when its recorded wait is over. Start runs a
 * routine up to its first wait; later the per-frame, fixed-step and end-of-frame passes pick tasks
 * by wait kind and hand them to Resume. Finished tasks stay in the list until Compact, so the
 * passes can use plain indices while routines start and stop one another.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/Time.h"
#include "engine/core/TimeState.h"

namespace engine {

RoutineScheduler& RoutineScheduler::instance() {
  static RoutineScheduler* scheduler = new RoutineScheduler();
  return *scheduler;
}

RoutineHandle RoutineScheduler::Start(Behaviour* owner, Routine routine) {
  Routine::Handle handle = routine.Release();
  if (!handle) return {};
  auto task = std::make_unique<RoutineTask>();
  task->id = nextId_++;
  task->owner = owner;
  task->root = handle;
  task->leaf = handle;
  handle.promise().task = task.get();
  // The task is allocated separately, so this pointer stays good when routines started during
  // Resume make tasks_ grow.
  RoutineTask* started = task.get();
  tasks_.push_back(std::move(task));
  if (owner != nullptr) ++owner->routineCount_;
  Resume(*started);
  return RoutineHandle{started->id};
}

void RoutineScheduler::Resume(RoutineTask& task) {
  task.running = true;
  // Cleared before resuming, because the coroutine records its next wait during the call and that
  // must survive.
  task.wait = RoutineWait::None;
  task.operation = nullptr;
  task.leaf.resume();
  task.running = false;
  // A routine that stopped itself is destroyed only here, once it has suspended; destroying a
  // running coroutine is undefined behaviour.
  if (task.finished || task.stopped) Finish(task);
}

void RoutineScheduler::Finish(RoutineTask& task) {
  if (task.root) {
    std::coroutine_handle<> root = task.root;
    // The task is marked finished before its frame is destroyed, so a local's destructor that
    // calls Stop on the same routine returns early.
    task.root = nullptr;
    task.leaf = nullptr;
    task.finished = true;
    task.operation = nullptr;
    root.destroy();  // runs the destructors of the routine's locals (and nested routines)
  }
  task.finished = true;
  // The owner is cleared along with the decrement, so a second call cannot lower its count twice.
  if (task.owner != nullptr) {
    --task.owner->routineCount_;
    task.owner = nullptr;
  }
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  for (std::size_t i = 0; i < tasks_.size(); ++i) {
    RoutineTask& task = *tasks_[i];
    if (task.id != handle.id) continue;
    if (task.finished) return;
    task.stopped = true;
    // A running routine is only marked; Resume finishes it when control comes back. An unknown or
    // already removed id has no effect.
    if (!task.running) Finish(task);
    return;
  }
}

// The owner's count lets behaviours without routines skip the scan of the whole list.
void RoutineScheduler::StopAll(const Behaviour* owner) {
  if (owner == nullptr || owner->routineCount_ == 0) return;
  for (std::size_t i = 0; i < tasks_.size(); ++i) {
    RoutineTask& task = *tasks_[i];
    if (task.owner != owner || task.finished) continue;
    task.stopped = true;
    if (!task.running) Finish(task);
  }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  return std::any_of(tasks_.begin(), tasks_.end(), [&](const auto& task) {
    return task->id == handle.id && !task->finished && !task->stopped;
  });
}

bool RoutineScheduler::Ready(const RoutineTask& task, int frame) const {
  // A wait begun in frame 10 can end in frame 11 at the earliest, even for a delay of 0 seconds.
  if (frame <= task.waitFrame) return false;
  switch (task.wait) {
    case RoutineWait::NextFrame: return true;
    case RoutineWait::Seconds: return Time::timeAsDouble() + Time::State::kDueSlack >= task.waitUntil;
    case RoutineWait::SecondsRealtime: return Time::unscaledTimeAsDouble() + Time::State::kDueSlack >= task.waitUntil;
    case RoutineWait::Until: return task.predicate(task.predicateContext);
    case RoutineWait::While: return !task.predicate(task.predicateContext);
    case RoutineWait::AsyncOperation:
      // An operation done in frame 12 lets its routine continue in frame 13, whichever part of
      // frame 12 completed it.
      return task.operation->isDone() && task.operation->doneFrame() < frame;
    default: return false;
  }
}

template <class Predicate>
void RoutineScheduler::ResumeWhere(RoutineWait kind, Predicate ready) {
  // Routines started during this pass have run already; they wait for the next one.
  const std::size_t count = tasks_.size();
  // Each task is visited once per pass, so a routine that waits again right after resuming cannot
  // loop within the pass. None as the kind matches every wait.
  for (std::size_t i = 0; i < count; ++i) {
    RoutineTask* task = tasks_[i].get();
    if (task->finished || task->stopped || task->running) continue;
    if (kind != RoutineWait::None && task->wait != kind) continue;
    if (ready(*task)) Resume(*task);
  }
}

void RoutineScheduler::RunFrame() {
  if (tasks_.empty()) return;
  const int frame = Time::frameCount();
  ResumeWhere(RoutineWait::None, [&](const RoutineTask& task) { return Ready(task, frame); });
}

void RoutineScheduler::RunFixedStep() {
  if (tasks_.empty()) return;
  const int step = Time::state().fixedStepCount;
  // waitFrame holds a step count here: a wait begun during step 5 is passed over when step 5 ends
  // and resumes after step 6.
  ResumeWhere(RoutineWait::FixedStep, [&](const RoutineTask& task) { return step > task.waitFrame; });
}

void RoutineScheduler::RunEndOfFrame() {
  if (tasks_.empty()) return;
  // No frame test, so a wait begun earlier in this frame ends in this frame.
  ResumeWhere(RoutineWait::EndOfFrame, [](const RoutineTask&) { return true; });
}

// Erasing shifts indices, so this must not run while a pass is walking the list.
void RoutineScheduler::Compact() {
  tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [](const auto& task) { return task->finished; }),
               tasks_.end());
}

void RoutineScheduler::Clear() {
  // Finishing can run destructors that stop other routines; go until none is left.
  while (!tasks_.empty()) {
    std::vector<std::unique_ptr<RoutineTask>> tasks;
    // Swapping first keeps the loop's vector fixed if a destructor starts a routine; the new one
    // lands in tasks_ and the next round takes it.
    tasks.swap(tasks_);
    for (auto& task : tasks) {
      task->stopped = true;
      if (!task->finished) Finish(*task);
    }
  }
}

std::size_t RoutineScheduler::activeCount() const {
  return static_cast<std::size_t>(std::count_if(tasks_.begin(), tasks_.end(), [](const auto& task) {
    return !task->finished && !task->stopped;
  }));
}

}  // namespace engine
