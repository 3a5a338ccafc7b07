#pragma once

#include <string_view>

#include "engine/core/Scene.h"

namespace engine {

// Provides scenes by name (JSON scenes of the app package, content bundles).
// Build creates the scene's objects into `scene`, which is not loaded yet:
// create them with GameObject::Create(name, scene) or CreateDetached plus
// SceneManager::Adopt; no lifecycle hooks run until the scene is loaded.
class ISceneSource {
 public:
  virtual ~ISceneSource() = default;
  virtual bool Has(std::string_view name) const = 0;
  virtual bool Build(std::string_view name, Scene& scene) = 0;
};

}  // namespace engine
