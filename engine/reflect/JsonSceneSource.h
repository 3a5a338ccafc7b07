#pragma once

#include <string>
#include <string_view>

#include "engine/core/ISceneSource.h"
#include "engine/reflect/AssetResolver.h"

namespace engine {

class TypeRegistry;

// Scenes from "<folder>/<name>.json" (the app package's Scenes/ folder).
// Register it with SceneManager::AddSceneSource; a scene that fails to load
// logs the loader's error and builds nothing.
class JsonSceneSource final : public ISceneSource {
 public:
  JsonSceneSource(std::string folder, const TypeRegistry& registry, AssetResolver* resolver = nullptr);

  bool Has(std::string_view name) const override;
  bool Build(std::string_view name, Scene& scene) override;

  const std::string& folder() const noexcept { return folder_; }

 private:
  std::string PathOf(std::string_view name) const;

  std::string folder_;
  const TypeRegistry& registry_;
  AssetResolver* resolver_;
};

}  // namespace engine
