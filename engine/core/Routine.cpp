/*
 * Passes control between nested routines without a detour through the scheduler. The coroutines of
 * one task share a RoutineTask whose leaf is the one to resume: awaiting a child makes the child
 * the leaf, and its end hands the place back to the parent.
 */
#include "engine/core/Routine.h"

#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/core/TimeState.h"

namespace engine {

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  RoutineTask* task = parent.promise().task;
  promise_type& child = handle_.promise();
  child.task = task;
  child.continuation = parent;
  if (task != nullptr) task->leaf = handle_;
  return handle_;  // run the nested routine right away
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle finished) noexcept {
  promise_type& promise = finished.promise();
  RoutineTask* task = promise.task;
  // A stopped task does not continue its parent; control returns to the scheduler, which destroys
  // the chain from the root.
  if (promise.continuation && task != nullptr && !task->stopped) {
    task->leaf = promise.continuation;
    return promise.continuation;  // back into the parent routine
  }
  if (task != nullptr && !promise.continuation) task->finished = true;
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() noexcept {
  try {
    throw;
  } catch (const std::exception& error) {
    Debug::LogException(error);
  } catch (...) {
    Debug::LogException("unknown exception in a routine");
  }
  // An exception ends the whole task, parents included, and does not reach the awaiting routine.
  if (task != nullptr) task->stopped = true;
}

void RoutineTask::Wait(std::coroutine_handle<> suspended, RoutineWait kind) {
  leaf = suspended;
  wait = kind;
  // Fixed waits count steps, since one frame can hold several steps or none.
  waitFrame = kind == RoutineWait::FixedStep ? Time::state().fixedStepCount : Time::frameCount();
}

namespace routine_detail {
int CurrentFrame() { return Time::frameCount(); }
double CurrentTime() { return Time::timeAsDouble(); }
double CurrentUnscaledTime() { return Time::unscaledTimeAsDouble(); }
}  // namespace routine_detail

}  // namespace engine
