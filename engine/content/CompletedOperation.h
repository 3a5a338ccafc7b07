#pragma once

#include "engine/content/ContentOperation.h"

namespace engine {

// An operation whose answer is known when it is made (sizes, lookups,
// refused requests). It finishes on the next step, so completion handlers
// never run inside the call that started it.
class CompletedOperation : public ContentOperation {
  ENGINE_OBJECT(CompletedOperation, ContentOperation)

 public:
  explicit CompletedOperation(std::string debugName, std::string error = "")
      : ContentOperation(std::move(debugName)), error_(std::move(error)) {}

  // Finishes inside the call (nothing to wait for, nothing to hand out later).
  void FinishNow() { Step(); }

  void Step() override {
    if (error_.empty()) {
      Succeed();
    } else {
      Fail(error_);
    }
  }

 private:
  std::string error_;
};

}  // namespace engine
