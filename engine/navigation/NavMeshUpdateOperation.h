#pragma once

#include "engine/core/AsyncOperation.h"
#include "engine/core/Ref.h"
#include "engine/navigation/NavMeshData.h"

namespace engine {

// An update of one NavMeshData running on the navigation worker. It completes
// at the start of the frame after the worker finished, when its result is
// in the data and in every world instance of it. `succeeded` is false when
// the data died meanwhile.
class NavMeshUpdateOperation : public AsyncOperation {
  ENGINE_OBJECT(NavMeshUpdateOperation, AsyncOperation)

 public:
  explicit NavMeshUpdateOperation(Ref<NavMeshData> data);

  NavMeshData* data() const noexcept { return data_.get(); }
  bool succeeded() const noexcept { return succeeded_; }

 private:
  friend class NavMeshUpdateQueue;
  void Finish(bool succeeded);

  Ref<NavMeshData> data_;
  bool succeeded_ = false;
};

}  // namespace engine
