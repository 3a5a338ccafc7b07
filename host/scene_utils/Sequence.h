#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/DataAsset.h"

namespace Velmora::Util {

// A stored list of timed entries (TEntry derives from ASequence). Do shows
// entry `index` on `target`; the base does nothing.
template <class TEntry>
class Sequence : public engine::DataAsset {
 public:
  std::vector<engine::Ref<TEntry>> sequence;

  virtual void Do(engine::Component* target, int index) {
    (void)target;
    (void)index;
  }

  // Sum of the entry times (missing entries count 0).
  float TotalTime() const {
    float total = 0.0f;
    for (const auto& entry : sequence)
      if (entry) total += entry->time;
    return total;
  }

 protected:
  Sequence() = default;
};

}  // namespace Velmora::Util
