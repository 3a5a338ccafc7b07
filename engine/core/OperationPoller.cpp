/*
 * Holds a strong reference to each registered operation and polls it once per pass until it is
 * done or destroyed. Operations added while a pass runs wait in a second list, so the vector being
 * walked does not reallocate.
 */
#include "engine/core/OperationPoller.h"

#include <algorithm>

namespace engine {

OperationPoller& OperationPoller::instance() {
  static OperationPoller* poller = new OperationPoller();
  return *poller;
}

void OperationPoller::Add(AsyncOperation* operation) {
  (polling_ ? added_ : operations_).push_back(Ref<AsyncOperation>(operation));
}

void OperationPoller::PollAll() {
  if (operations_.empty()) return;
  polling_ = true;
  for (const Ref<AsyncOperation>& operation : operations_) {
    if (!operation->isDone() && operation->IsAlive()) operation->Poll();
  }
  polling_ = false;
  // Removal waits until the walk is over; clearing the operation's own flag records that it is no
  // longer listed here.
  std::erase_if(operations_, [](const Ref<AsyncOperation>& op) {
    const bool finished = op->isDone() || !op->IsAlive();
    if (finished) op->polling_ = false;
    return finished;
  });
  for (Ref<AsyncOperation>& operation : added_) operations_.push_back(std::move(operation));
  added_.clear();
}

void OperationPoller::Clear() {
  for (const Ref<AsyncOperation>& op : operations_) op->polling_ = false;
  for (const Ref<AsyncOperation>& op : added_) op->polling_ = false;
  operations_.clear();
  added_.clear();
}

}  // namespace engine
