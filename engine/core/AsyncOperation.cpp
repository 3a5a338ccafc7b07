/*
 * Moves an operation one way, from running to done; after that, further progress, completion and
 * polling calls do nothing.
 */
#include "engine/core/AsyncOperation.h"

#include <algorithm>

#include "engine/core/OperationPoller.h"
#include "engine/core/Time.h"

namespace engine {

AsyncOperation::AsyncOperation() = default;
AsyncOperation::~AsyncOperation() = default;

void AsyncOperation::setAllowSceneActivation(bool allow) {
  if (allowSceneActivation_ == allow) return;
  allowSceneActivation_ = allow;
  // Runs after the new value is stored, and only on a real change.
  OnAllowSceneActivationChanged();
}

void AsyncOperation::SetProgress(float progress) {
  if (done_) return;
  progress_ = std::clamp(progress, 0.0f, 1.0f);
}

void AsyncOperation::Complete() {
  if (done_) return;
  done_ = true;
  progress_ = 1.0f;
  doneFrame_ = Time::frameCount();
  // Raised last, so handlers already see isDone(), progress 1 and the frame number.
  completed_.Invoke(this);
}

void AsyncOperation::StartPolling() {
  if (polling_ || done_) return;
  polling_ = true;
  OperationPoller::instance().Add(this);
}

}  // namespace engine
