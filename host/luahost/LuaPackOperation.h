#pragma once

#include "engine/core/AsyncOperation.h"

namespace Corvane {

// A pack load the Lua host waits on: the built-in pack read, the small packs
// or the full pack. Whoever serves the packs finishes it.
class LuaPackOperation : public engine::AsyncOperation {
  ENGINE_OBJECT(Corvane::LuaPackOperation, engine::AsyncOperation)

 public:
  bool succeeded() const noexcept { return succeeded_; }
  // Done; `succeeded` tells whether the packs were read into the Lua cache.
  void Finish(bool succeeded) {
    succeeded_ = succeeded;
    Complete();
  }

 private:
  bool succeeded_ = false;
};

}  // namespace Corvane
