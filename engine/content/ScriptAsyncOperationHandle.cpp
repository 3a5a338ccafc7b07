#include "engine/content/ScriptAsyncOperationHandle.h"

#include <unordered_map>

namespace engine {
namespace {

// Operation -> its living script handle (not owning: each removes itself
// when it dies). The key stays valid because the object holds a handle on
// that operation. Never destroyed, so one dying during static teardown still
// finds it. Main thread only, like the content system.
std::unordered_map<const ContentOperation*, ScriptAsyncOperationHandle*>& Living() {
  static auto* living = new std::unordered_map<const ContentOperation*, ScriptAsyncOperationHandle*>();
  return *living;
}

}  // namespace

ScriptAsyncOperationHandle::~ScriptAsyncOperationHandle() {
  auto& living = Living();
  const auto it = living.find(handle_.operation());
  if (it != living.end() && it->second == this) living.erase(it);
}

Ref<ScriptAsyncOperationHandle> ScriptAsyncOperationHandle::For(const AsyncOperationHandle& handle) {
  auto& living = Living();
  const auto it = living.find(handle.operation());
  if (it != living.end() && it->second->IsAlive()) {
    ScriptAsyncOperationHandle* found = it->second;
    if (!found->handle_.IsValid() && handle.IsValid()) found->handle_ = handle;
    return Ref<ScriptAsyncOperationHandle>(found);
  }
  Ref<ScriptAsyncOperationHandle> made = MakeRef<ScriptAsyncOperationHandle>(handle);
  living[handle.operation()] = made.get();
  return made;
}

}  // namespace engine
