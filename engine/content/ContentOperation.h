#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/AsyncOperationStatus.h"
#include "engine/content/DownloadStatus.h"
#include "engine/content/ResourceLocation.h"
#include "engine/content/SceneInstance.h"
#include "engine/core/AsyncOperation.h"
#include "engine/core/Ref.h"

namespace engine {

// Base of everything the content system runs: advanced by Step() from the
// content system's frame step (and inside blocking waits) until it finishes,
// exactly once, with Succeed or Fail. Handles count references on it; the
// last release lets it give back what it holds (OnReleased).
class ContentOperation : public AsyncOperation {
  ENGINE_OBJECT(ContentOperation, AsyncOperation)

 public:
  explicit ContentOperation(std::string debugName) : debugName_(std::move(debugName)) {}

  AsyncOperationStatus status() const noexcept { return status_; }
  // Why it failed; empty otherwise.
  const std::string& error() const noexcept { return error_; }
  const std::string& debugName() const noexcept { return debugName_; }
  virtual DownloadStatus GetDownloadStatus() const;
  // 0..1 (1 once done).
  virtual float PercentComplete() const;

  int referenceCount() const noexcept { return references_; }

  // Results; which ones are set depends on the operation.
  Ref<Object> result;                      // typed loads
  std::vector<Ref<Object>> results;        // merged loads
  std::vector<std::string> ids;            // catalog ids that changed
  std::vector<ResourceLocationPtr> locations;  // location lookups
  std::int64_t size = 0;                   // download sizes
  SceneInstance scene;                     // scene loads

  // --- content system side ---
  virtual void Step() {}
  void Acquire() noexcept { ++references_; }
  // False when there was no reference left to drop.
  bool DropReference() noexcept;
  virtual void OnReleased() {}

 protected:
  void Succeed();
  void Fail(std::string error);
  // Fail for settings and catalog troubles: the text carries kCatalogErrorTag
  // so a log listener can tell catalog failures from other load errors.
  void FailCatalog(const std::string& error) { Fail(kCatalogErrorTag + error); }

 public:
  static constexpr const char* kCatalogErrorTag = "catalog_error: ";

 private:
  std::string debugName_;
  AsyncOperationStatus status_ = AsyncOperationStatus::None;
  std::string error_;
  int references_ = 0;
};

}  // namespace engine
