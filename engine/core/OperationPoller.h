#pragma once

// Internal to engine/core: asynchronous operations polled at the end of
// every frame until they are done.

#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Ref.h"

namespace engine {

class OperationPoller {
 public:
  static OperationPoller& instance();
  void Add(AsyncOperation* operation);
  // Polls in registration order; drops the done ones.
  void PollAll();
  void Clear();

 private:
  std::vector<Ref<AsyncOperation>> operations_;
  std::vector<Ref<AsyncOperation>> added_;  // registered during a pass
  bool polling_ = false;
};

}  // namespace engine
