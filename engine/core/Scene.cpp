/*
 * Answers questions about a scene by looking its handle up in SceneManager's records on each call,
 * so a handle can outlive its scene without dangling. When the record is gone, the getters fall
 * back to an empty string, -1 or 0.
 */
#include "engine/core/Scene.h"

#include "engine/core/SceneManagerState.h"

namespace engine {
namespace {
const std::string& EmptyString() {
  static const std::string empty;
  return empty;
}
}  // namespace

bool Scene::IsValid() const { return handle_ != 0 && SceneManager::Find(handle_) != nullptr; }

// The reference points into the record, so copy the string if it must survive the scene's
// unloading.
const std::string& Scene::name() const {
  const SceneManager::Record* record = SceneManager::Find(handle_);
  return record != nullptr ? record->name : EmptyString();
}

const std::string& Scene::path() const {
  const SceneManager::Record* record = SceneManager::Find(handle_);
  return record != nullptr ? record->path : EmptyString();
}

int Scene::buildIndex() const {
  const SceneManager::Record* record = SceneManager::Find(handle_);
  return record != nullptr ? record->buildIndex : -1;
}

bool Scene::isLoaded() const { return SceneManager::FindLoaded(handle_) != nullptr; }

int Scene::rootCount() const {
  const SceneManager::Record* record = SceneManager::Find(handle_);
  return record != nullptr ? static_cast<int>(record->roots.size()) : 0;
}

// Appends to `out` without clearing it. The pointers don't own the objects; the record's roots do.
void Scene::GetRootGameObjects(std::vector<GameObject*>& out) const {
  const SceneManager::Record* record = SceneManager::Find(handle_);
  if (record == nullptr) return;
  for (const auto& root : record->roots) out.push_back(root.get());
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  GetRootGameObjects(out);
  return out;
}

}  // namespace engine
