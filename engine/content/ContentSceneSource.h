#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/content/ContentBundle.h"
#include "engine/core/ISceneSource.h"

namespace engine {

// Scenes read from bundles, handed to SceneManager under their address.
// A scene document is kept from the moment its bundle delivered it until
// SceneManager built it.
class ContentSceneSource final : public ISceneSource {
 public:
  // Asset references in the scene resolve against `bundle`.
  void Put(std::string name, std::string text, Ref<ContentBundle> bundle) {
    scenes_[std::move(name)] = Pending{std::move(text), std::move(bundle)};
  }
  bool Has(std::string_view name) const override { return scenes_.find(name) != scenes_.end(); }
  bool Build(std::string_view name, Scene& scene) override;
  void Clear() { scenes_.clear(); }

 private:
  struct Pending {
    std::string text;
    Ref<ContentBundle> bundle;
  };
  std::map<std::string, Pending, std::less<>> scenes_;
};

}  // namespace engine
