/*
 * Finishes an update, storing the outcome before Complete() so that listeners read the final
 * value.
 */
#include "engine/navigation/NavMeshUpdateOperation.h"

namespace engine {

NavMeshUpdateOperation::NavMeshUpdateOperation(Ref<NavMeshData> data) : data_(std::move(data)) {}

void NavMeshUpdateOperation::Finish(bool succeeded) {
  succeeded_ = succeeded;
  SetProgress(1.0f);
  Complete();
}

}  // namespace engine
