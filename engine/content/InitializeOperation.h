#pragma once

#include "engine/content/ContentOperation.h"

namespace engine {

// Reads the runtime settings and loads their catalogs (all local files).
// Nothing changes unless everything loaded: a malformed settings file or
// catalog fails the operation and leaves the installed locators as they were.
class InitializeOperation : public ContentOperation {
  ENGINE_OBJECT(InitializeOperation, ContentOperation)

 public:
  explicit InitializeOperation(std::string settingsId)
      : ContentOperation("InitializeAsync"), settingsId_(std::move(settingsId)) {}

  void Step() override;

 private:
  std::string settingsId_;
};

}  // namespace engine
