#pragma once

#include <string>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

namespace engine {

// A scene loaded by address. Loaded without activation it waits (at 0.9)
// until ActivateAsync.
class SceneInstance {
 public:
  SceneInstance() = default;
  SceneInstance(std::string name, Ref<AsyncOperation> operation)
      : name_(std::move(name)), operation_(std::move(operation)) {}

  bool isValid() const noexcept { return operation_ != nullptr; }
  const std::string& name() const noexcept { return name_; }
  // The scene once it is in memory; invalid before.
  engine::Scene Scene() const;
  // Lets the scene activate; the operation completes once it has.
  AsyncOperation* ActivateAsync();
  AsyncOperation* operation() const noexcept { return operation_.get(); }

 private:
  std::string name_;
  Ref<AsyncOperation> operation_;
};

}  // namespace engine
