#pragma once

#include <type_traits>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "host/assets/ResourceAsyncOperation.h"

namespace VeViruzirudo {

// `co_await operation` in an engine routine: resumes in the first frame
// whose check finds MoveNext false, at once when it already is. The wait
// holds the operation so it cannot die under the routine.
struct ResourceAsyncOperationWait {
  engine::Ref<ResourceAsyncOperation> operation;

  bool await_ready() const { return Finished(); }
  void await_suspend(engine::Routine::Handle routine) noexcept {
    engine::RoutineTask& task = engine::routine_detail::TaskOf(routine);
    task.predicate = &Check;
    task.predicateContext = this;
    task.Wait(routine, engine::RoutineWait::Until);
  }
  void await_resume() const noexcept {}

 private:
  bool Finished() const { return !operation || !operation->MoveNext(); }
  static bool Check(void* self) { return static_cast<ResourceAsyncOperationWait*>(self)->Finished(); }
};

inline ResourceAsyncOperationWait operator co_await(ResourceAsyncOperation& operation) {
  return ResourceAsyncOperationWait{engine::Ref<ResourceAsyncOperation>(&operation)};
}
template <class T>
  requires std::is_base_of_v<ResourceAsyncOperation, T>
ResourceAsyncOperationWait operator co_await(const engine::Ref<T>& operation) {
  return ResourceAsyncOperationWait{engine::Ref<ResourceAsyncOperation>(operation.get())};
}

}  // namespace VeViruzirudo
