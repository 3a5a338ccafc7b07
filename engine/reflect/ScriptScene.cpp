#include "engine/reflect/ScriptScene.h"

#include <unordered_map>

namespace engine {
namespace {

// Handle -> its living ScriptScene (not owning: each removes itself when it
// dies). Never destroyed, so one that dies during static teardown still finds
// it. Scenes are used on the main thread only.
std::unordered_map<int, ScriptScene*>& Living() {
  static auto* living = new std::unordered_map<int, ScriptScene*>();
  return *living;
}

}  // namespace

ScriptScene::~ScriptScene() {
  auto& living = Living();
  const auto it = living.find(scene_.handle());
  if (it != living.end() && it->second == this) living.erase(it);
}

Ref<ScriptScene> ScriptScene::For(Scene scene) {
  auto& living = Living();
  const auto it = living.find(scene.handle());
  if (it != living.end() && it->second->IsAlive()) return Ref<ScriptScene>(it->second);
  Ref<ScriptScene> made = MakeRef<ScriptScene>(scene);
  living[scene.handle()] = made.get();
  return made;
}

}  // namespace engine
