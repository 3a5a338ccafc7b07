#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace engine {

// Something that finishes later: scene loads here, web and asset handles in
// other folders. Derived classes report progress with SetProgress and finish
// with Complete; if they need to advance every frame they call StartPolling
// and override Poll (called at the end of each frame until done).
// Routines wait on one with `co_await op` and resume the frame after it is done.
class AsyncOperation : public Object {
  ENGINE_OBJECT(AsyncOperation, Object)

 public:
  AsyncOperation();
  ~AsyncOperation() override;

  bool isDone() const noexcept { return done_; }
  // 0..1; 1 once done.
  float progress() const noexcept { return progress_; }
  int priority() const noexcept { return priority_; }
  void setPriority(int priority) { priority_ = priority; }
  // Scene loads stop at 0.9 while this is false.
  bool allowSceneActivation() const noexcept { return allowSceneActivation_; }
  void setAllowSceneActivation(bool allow);
  // Frame (Time::frameCount) in which the operation completed; -1 while running.
  int doneFrame() const noexcept { return doneFrame_; }

  // Raised once, when the operation completes.
  Event<AsyncOperation*>& completed() { return completed_; }

 protected:
  void SetProgress(float progress);
  // Marks the operation done (progress 1) and raises `completed`. Once only.
  void Complete();
  // Registers for Poll calls at the end of every frame until done.
  void StartPolling();
  virtual void Poll() {}
  virtual void OnAllowSceneActivationChanged() {}

 private:
  friend class OperationPoller;
  bool done_ = false;
  bool allowSceneActivation_ = true;
  bool polling_ = false;
  float progress_ = 0.0f;
  int priority_ = 0;
  int doneFrame_ = -1;
  Event<AsyncOperation*> completed_;
};

}  // namespace engine
