#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/ContentOperation.h"
#include "engine/core/Ref.h"

namespace engine {

// What every content call answers: a counted reference to one running or
// finished operation. Copies share the reference; Release() on any copy
// gives it back once and makes every copy invalid. Loads of the
// same location and type share one operation and count one reference each.
class AsyncOperationHandle {
 public:
  AsyncOperationHandle() = default;
  // Takes one reference on `operation`.
  explicit AsyncOperationHandle(Ref<ContentOperation> operation);

  // Holds an operation that has not been released through this handle.
  bool IsValid() const noexcept { return operation_ != nullptr && !*released_; }
  AsyncOperationStatus Status() const noexcept;
  bool IsDone() const noexcept { return operation_ != nullptr && operation_->isDone(); }
  float PercentComplete() const;
  DownloadStatus GetDownloadStatus() const;
  // Error text of a failed operation; empty otherwise.
  std::string OperationException() const;
  std::string DebugName() const;

  Ref<Object> Result() const;
  template <class T>
  Ref<T> ResultAs() const {
    Ref<Object> object = Result();
    return object ? object.Cast<T>() : Ref<T>();
  }
  // Merged loads: one object per location.
  const std::vector<Ref<Object>>& Results() const;
  // Catalog update checks: ids of the catalogs that changed.
  const std::vector<std::string>& CatalogIds() const;
  // Location lookups.
  const std::vector<ResourceLocationPtr>& Locations() const;
  // Download sizes.
  std::int64_t Size() const noexcept { return operation_ ? operation_->size : 0; }
  // Scene loads.
  SceneInstance Scene() const;

  // Calls `handler` once when the operation is done: from the content
  // system's step, or on the next step when it is done already.
  void Completed(std::function<void(AsyncOperationHandle)> handler) const;
  // Advances transfers and loads on this thread until done. False when the
  // operation cannot finish without frames (scene loads) or is invalid.
  bool WaitForCompletion() const;
  // Gives this handle's reference back.
  void Release();

  ContentOperation* operation() const noexcept { return operation_.get(); }
  // A copy that does not take a reference (completion handlers).
  static AsyncOperationHandle Alias(ContentOperation* operation, std::shared_ptr<bool> released);
  friend bool operator==(const AsyncOperationHandle& a, const AsyncOperationHandle& b) noexcept {
    return a.operation_ == b.operation_;
  }

 private:
  Ref<ContentOperation> operation_;
  std::shared_ptr<bool> released_ = std::make_shared<bool>(false);
};

}  // namespace engine
