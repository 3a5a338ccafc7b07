/*
 * Defines the data that SceneManager's static methods share: one Record per scene and a single
 * State holding the records, the load and unload queues, and the events.
 */
#pragma once

// Internal to engine/core: the records behind Scene handles.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"

namespace engine {

class SceneLoadOperation;
class SceneUnloadOperation;

struct SceneManager::Record {
  int handle = 0;
  std::string name;
  std::string path;
  int buildIndex = -1;
  bool loaded = false;
  bool keptAlive = false;  // the DontDestroyOnLoad scene
  // These references own the root objects; children are reached through their roots.
  std::vector<Ref<GameObject>> roots;
};

struct SceneManager::State {
  // Each record has its own allocation, so Record pointers survive growth of the vector, but not
  // the record's erasure.
  std::vector<std::unique_ptr<Record>> scenes;  // load order
  int nextHandle = 1;
  int activeHandle = 0;
  int keptAliveHandle = 0;
  std::vector<ISceneSource*> sources;
  std::vector<std::string> buildList;
  std::vector<Ref<SceneLoadOperation>> loads;  // activation order
  std::vector<Ref<SceneUnloadOperation>> unloads;
  Event<Scene, LoadSceneMode> sceneLoaded;
  Event<Scene> sceneUnloaded;
  Event<Scene, Scene> activeSceneChanged;
};

}  // namespace engine
