#pragma once

#include <cstdint>
#include <deque>

#include "engine/core/Ref.h"

namespace VeViruzirudo {

// First-in first-out pool of one operation class with its creation count.
// It grows without limit and never shrinks. An operation is in the pool at
// most once: recycling one that is already there does nothing. One given
// back while its work still runs (T::IsBusy) stays pooled but is skipped
// until that work ends, so no two holders ever share it.
template <class T>
class OperationPool {
 public:
  // The oldest pooled operation that is not busy, else a new one numbered
  // sequence + 1.
  engine::Ref<T> Get() {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      if ((*it)->IsBusy()) continue;
      engine::Ref<T> reused = std::move(*it);
      items_.erase(it);
      reused->setPooled(false);
      return reused;
    }
    engine::Ref<T> created = engine::MakeRef<T>();
    created->SetSequence(++sequence_);
    return created;
  }

  // False when `operation` is null or pooled already.
  bool Recycle(T* operation) {
    if (operation == nullptr || operation->pooled()) return false;
    operation->setPooled(true);
    items_.push_back(engine::Ref<T>(operation));
    return true;
  }

  const std::deque<engine::Ref<T>>& items() const noexcept { return items_; }
  std::int32_t sequence() const noexcept { return sequence_; }

  // Back to the state at start: empty, nothing created (tests).
  void Clear() {
    for (const engine::Ref<T>& item : items_) item->setPooled(false);
    items_.clear();
    sequence_ = 0;
  }

 private:
  std::deque<engine::Ref<T>> items_;
  std::int32_t sequence_ = 0;
};

}  // namespace VeViruzirudo
