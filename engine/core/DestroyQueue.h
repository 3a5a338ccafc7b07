#pragma once

// Internal to engine/core: deferred destruction and the graveyard that keeps
// destroyed objects' memory until the end of the frame.

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class DestroyQueue {
 public:
  static DestroyQueue& instance();

  void Schedule(Object* object, double due);
  // Destroys every scheduled object due at `now`, including ones scheduled
  // by the destructions themselves.
  void RunDue(double now);
  // Holds the last references of objects dropped by their owners, so a
  // destroyed object stays valid until the end of the frame even if a hook
  // further up the stack still uses it.
  void Bury(Ref<Object> object);
  void ReleaseBuried();
  void Clear();

 private:
  struct Entry {
    Ref<Object> object;
    double due;
  };
  std::vector<Entry> entries_;
  std::vector<Ref<Object>> graveyard_;
};

}  // namespace engine
