#pragma once

#include <coroutine>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Ref.h"

namespace engine {

class Behaviour;
class RoutineTask;

// A routine: a C++20 coroutine started on a Behaviour with StartRoutine and
// resumed by the frame loop. It runs at once up to its first wait; then
//   co_await NextFrame{};             next frame, after Update
//   co_await Seconds{0.25f};          once scaled time advanced that much
//   co_await SecondsRealtime{0.25f};  same in unscaled time
//   co_await Until{[&] { return ready; }};   when the predicate holds
//   co_await WaitWhile{[&] { return busy; }};
//   co_await EndOfFrame{};            at the end of this frame
//   co_await FixedStep{};             after the next fixed step
//   co_await someAsyncOperation;      the frame after it is done
//   co_await OtherRoutine();          runs the nested routine to its end
// Only the coroutine frame is allocated (when the routine is created);
// waiting costs no allocation.
class Routine {
 public:
  class promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool valid() const noexcept { return static_cast<bool>(handle_); }

  // Awaiting a routine from another routine runs it as a nested step.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

 private:
  friend class RoutineScheduler;
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle Release() noexcept { return std::exchange(handle_, nullptr); }
  void Reset() noexcept {
    if (handle_) handle_.destroy();
    handle_ = nullptr;
  }
  Handle handle_;
};

// What a suspended routine waits for; written by the awaiters below and
// read by the scheduler each frame.
enum class RoutineWait : std::uint8_t {
  None,
  NextFrame,
  Seconds,
  SecondsRealtime,
  Until,
  While,
  EndOfFrame,
  FixedStep,
  AsyncOperation,
};

// State of one started routine (the root coroutine and its nested ones).
class RoutineTask {
 public:
  std::uint64_t id = 0;
  Behaviour* owner = nullptr;
  std::coroutine_handle<> root;
  std::coroutine_handle<> leaf;  // innermost running coroutine: the one to resume
  RoutineWait wait = RoutineWait::None;
  int waitFrame = 0;     // frame in which the wait began
  double waitUntil = 0;  // time for Seconds / SecondsRealtime
  bool (*predicate)(void*) = nullptr;
  void* predicateContext = nullptr;
  Ref<AsyncOperation> operation;
  bool finished = false;
  bool stopped = false;
  bool running = false;

  // Records a wait for the coroutine `leaf` of this task.
  void Wait(std::coroutine_handle<> suspended, RoutineWait kind);
};

class Routine::promise_type {
 public:
  Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle finished) noexcept;
    void await_resume() const noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
  void unhandled_exception() noexcept;

  RoutineTask* task = nullptr;
  std::coroutine_handle<> continuation;  // parent routine when nested
};

namespace routine_detail {
inline RoutineTask& TaskOf(Routine::Handle h) { return *h.promise().task; }
int CurrentFrame();
double CurrentTime();
double CurrentUnscaledTime();
}  // namespace routine_detail

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept {
    routine_detail::TaskOf(h).Wait(h, RoutineWait::NextFrame);
  }
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept {
    routine_detail::TaskOf(h).Wait(h, RoutineWait::EndOfFrame);
  }
  void await_resume() const noexcept {}
};

struct FixedStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept {
    routine_detail::TaskOf(h).Wait(h, RoutineWait::FixedStep);
  }
  void await_resume() const noexcept {}
};

// Scaled time; resumes in the first frame (after this one) whose time has
// advanced by `seconds`.
struct Seconds {
  float seconds = 0.0f;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept {
    RoutineTask& task = routine_detail::TaskOf(h);
    task.waitUntil = routine_detail::CurrentTime() + seconds;
    task.Wait(h, RoutineWait::Seconds);
  }
  void await_resume() const noexcept {}
};

// Unscaled time: unaffected by Time::timeScale.
struct SecondsRealtime {
  float seconds = 0.0f;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept {
    RoutineTask& task = routine_detail::TaskOf(h);
    task.waitUntil = routine_detail::CurrentUnscaledTime() + seconds;
    task.Wait(h, RoutineWait::SecondsRealtime);
  }
  void await_resume() const noexcept {}
};

// Waits until the predicate answers true; checked once per frame after
// Update. Continues at once when it already holds.
template <class F>
struct Until {
  F predicate;
  bool await_ready() { return static_cast<bool>(predicate()); }
  void await_suspend(Routine::Handle h) noexcept {
    RoutineTask& task = routine_detail::TaskOf(h);
    task.predicate = &Check;
    task.predicateContext = this;
    task.Wait(h, RoutineWait::Until);
  }
  void await_resume() const noexcept {}
  static bool Check(void* self) { return static_cast<bool>(static_cast<Until*>(self)->predicate()); }
};
template <class F>
Until(F) -> Until<F>;

// Waits while the predicate answers true.
template <class F>
struct WaitWhile {
  F predicate;
  bool await_ready() { return !static_cast<bool>(predicate()); }
  void await_suspend(Routine::Handle h) noexcept {
    RoutineTask& task = routine_detail::TaskOf(h);
    task.predicate = &Check;
    task.predicateContext = this;
    task.Wait(h, RoutineWait::While);
  }
  void await_resume() const noexcept {}
  static bool Check(void* self) { return static_cast<bool>(static_cast<WaitWhile*>(self)->predicate()); }
};
template <class F>
WaitWhile(F) -> WaitWhile<F>;

// `co_await op` for an AsyncOperation (or a Ref to one).
struct AsyncOperationWait {
  Ref<AsyncOperation> operation;
  bool await_ready() const noexcept { return !operation; }
  void await_suspend(Routine::Handle h) noexcept {
    RoutineTask& task = routine_detail::TaskOf(h);
    task.operation = operation;
    task.Wait(h, RoutineWait::AsyncOperation);
  }
  void await_resume() const noexcept {}
};

inline AsyncOperationWait operator co_await(AsyncOperation& operation) {
  return AsyncOperationWait{Ref<AsyncOperation>(&operation)};
}
template <class T, class = std::enable_if_t<std::is_base_of_v<AsyncOperation, T>>>
AsyncOperationWait operator co_await(const Ref<T>& operation) {
  return AsyncOperationWait{Ref<AsyncOperation>(operation.get())};
}

// Identifies a started routine; 0 is "none".
struct RoutineHandle {
  std::uint64_t id = 0;
  bool IsValid() const noexcept { return id != 0; }
  friend bool operator==(RoutineHandle a, RoutineHandle b) noexcept { return a.id == b.id; }
};

}  // namespace engine
