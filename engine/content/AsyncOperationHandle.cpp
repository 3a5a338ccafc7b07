/*
 * A handle through which callers watch, await and release a shared content operation. Status,
 * progress and error text are read whenever an operation is present, while results are given only
 * as long as the handle is valid, with empty values otherwise. Completion handlers receive an
 * alias that shares this handle's released flag.
 */
#include "engine/content/AsyncOperationHandle.h"

#include "engine/content/ContentSystem.h"

namespace engine {

namespace {

// The accessors below return references, so their empty answers must outlive the call; a temporary
// would dangle.
const std::vector<Ref<Object>> kNoObjects;
const std::vector<std::string> kNoIds;
const std::vector<ResourceLocationPtr> kNoLocations;

}  // namespace

AsyncOperationHandle::AsyncOperationHandle(Ref<ContentOperation> operation) : operation_(std::move(operation)) {
  if (operation_) operation_->Acquire();
}

// Skips the Acquire of the public constructor: an alias shares the original's released flag and
// adds no claim of its own.
AsyncOperationHandle AsyncOperationHandle::Alias(ContentOperation* operation, std::shared_ptr<bool> released) {
  AsyncOperationHandle handle;
  handle.operation_ = Ref<ContentOperation>(operation);
  handle.released_ = std::move(released);
  return handle;
}

AsyncOperationStatus AsyncOperationHandle::Status() const noexcept {
  return operation_ ? operation_->status() : AsyncOperationStatus::None;
}

float AsyncOperationHandle::PercentComplete() const { return operation_ ? operation_->PercentComplete() : 0.0f; }

DownloadStatus AsyncOperationHandle::GetDownloadStatus() const {
  return operation_ ? operation_->GetDownloadStatus() : DownloadStatus{};
}

std::string AsyncOperationHandle::OperationException() const { return operation_ ? operation_->error() : ""; }

std::string AsyncOperationHandle::DebugName() const { return operation_ ? operation_->debugName() : "invalid handle"; }

Ref<Object> AsyncOperationHandle::Result() const { return IsValid() ? operation_->result : Ref<Object>(); }

const std::vector<Ref<Object>>& AsyncOperationHandle::Results() const {
  return IsValid() ? operation_->results : kNoObjects;
}

const std::vector<std::string>& AsyncOperationHandle::CatalogIds() const {
  return IsValid() ? operation_->ids : kNoIds;
}

const std::vector<ResourceLocationPtr>& AsyncOperationHandle::Locations() const {
  return IsValid() ? operation_->locations : kNoLocations;
}

SceneInstance AsyncOperationHandle::Scene() const { return IsValid() ? operation_->scene : SceneInstance(); }

void AsyncOperationHandle::Completed(std::function<void(AsyncOperationHandle)> handler) const {
  if (!operation_ || !handler) return;
  // Captured raw by the event handler below, since a counted reference stored inside the
  // operation's own event would form a cycle.
  ContentOperation* operation = operation_.get();
  std::shared_ptr<bool> released = released_;
  if (operation->isDone()) {
    Ref<ContentOperation> keep = operation_;
    // A handler added after the end is posted, not called from inside Completed. The captured
    // reference keeps the operation alive until the handler has run.
    ContentSystem::instance().Post([keep, released, handler]() { handler(Alias(keep.get(), released)); });
    return;
  }
  // The operation owns its event, so a raw pointer back to it is safe here.
  operation->completed().Add([operation, released, handler](AsyncOperation*) { handler(Alias(operation, released)); });
}

bool AsyncOperationHandle::WaitForCompletion() const {
  if (!IsValid()) return false;
  return ContentSystem::instance().WaitFor(*operation_);
}

void AsyncOperationHandle::Release() {
  if (!IsValid()) return;
  *released_ = true;
  // The shared flag is already set here, so code run by this call finds the handle marked as
  // released.
  ContentSystem::instance().ReleaseOperation(*operation_);
}

}  // namespace engine
