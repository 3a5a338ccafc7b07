#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Event.h"
#include "engine/core/ISceneSource.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

namespace engine {

class GameObject;
class Object;

enum class LoadSceneMode : int { Single = 0, Additive = 1 };

// Scenes in memory, the active scene, and loading.
//
// Loading builds the scene's objects (through the first registered source
// that has the name) into a not-yet-loaded scene, without lifecycle hooks.
// Activation makes it loaded: in Single mode every other scene except the
// kept-alive "DontDestroyOnLoad" scene is unloaded first (objects destroyed,
// sceneUnloaded raised) and the new scene becomes active; then all its
// objects get Awake + OnEnable in hierarchy order, then sceneLoaded is raised.
// Start runs before their first Update.
//  - LoadScene builds at once and activates at the end of the current frame
//    (the next frame boundary when called between frames).
//  - LoadSceneAsync builds at the end of the frame it was called in
//    (progress 0.9) and activates at the end of a later frame once
//    allowSceneActivation is true; the operation then completes.
// Loads activate in request order.
//
// Before anything is loaded there is one empty, loaded scene "Untitled".
class SceneManager {
 public:
  static constexpr const char* kDontDestroyOnLoadName = "DontDestroyOnLoad";

  static Scene GetActiveScene();
  // Only loaded scenes can become active; raises activeSceneChanged.
  static bool SetActiveScene(Scene scene);
  // Scenes in memory (loaded or loading), not counting "DontDestroyOnLoad".
  static int sceneCount();
  static Scene GetSceneAt(int index);
  static Scene GetSceneByName(std::string_view name);
  static Scene GetSceneByBuildIndex(int buildIndex);

  // A new, empty, loaded scene (additive); invalid if the name is taken.
  static Scene CreateScene(std::string_view name);

  static Scene LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  static Scene LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  static Ref<AsyncOperation> LoadSceneAsync(std::string_view name,
                                            LoadSceneMode mode = LoadSceneMode::Single);
  // Destroys the scene's objects at the end of the frame. Refused (null) for
  // the last loaded scene and for invalid scenes.
  static Ref<AsyncOperation> UnloadSceneAsync(Scene scene);
  static Ref<AsyncOperation> UnloadSceneAsync(std::string_view name);

  // Moves a root object (and its tree) to another scene.
  static bool MoveGameObjectToScene(GameObject* object, Scene scene);
  // Moves the object's root into the kept-alive scene (a non-root object's
  // root is moved, with a warning). Accepts a GameObject or a Component.
  static void DontDestroyOnLoad(Object* object);
  static Scene dontDestroyOnLoadScene();

  // Releases a detached tree into `scene` as a root object. When the scene is
  // loaded the tree's behaviours get Awake / OnEnable in hierarchy order.
  // Placing a detached root under a parent (Transform::SetParent) does the same.
  static bool Adopt(GameObject* root, Scene scene);

  static void AddSceneSource(ISceneSource* source);
  static void RemoveSceneSource(ISceneSource* source);

  // Scene names in build order (index = build index); set by the runner.
  static void SetBuildList(std::vector<std::string> names);
  static int sceneCountInBuildSettings();
  static const std::string& GetBuildSceneName(int buildIndex);
  static int BuildIndexOf(std::string_view name);

  static Event<Scene, LoadSceneMode>& sceneLoaded();
  static Event<Scene>& sceneUnloaded();
  // (previous active scene, new active scene)
  static Event<Scene, Scene>& activeSceneChanged();

 private:
  friend class Scene;
  friend class GameObject;
  friend class Transform;
  friend class Runtime;
  friend class Object;
  friend class SceneLoadOperation;
  friend class SceneUnloadOperation;

 public:
  // Engine-internal (records are defined in SceneManagerState.h).
  struct State;
  static State& state();
  struct Record;
  static Record* Find(int handle);
  static Record* FindLoaded(int handle);
  static Record& ActiveRecord();
  static Record& KeptAliveRecord();
  static Record& CreateRecord(std::string_view name, int buildIndex, bool loaded);
  static Record* BuildRecord(std::string_view name);
  static void AddRoot(Record& scene, GameObject* root);
  static void RemoveRoot(Record& scene, GameObject* root);
  static bool MoveRoot(GameObject* root, Record& scene);
  static void Activate(Record& scene, LoadSceneMode mode);
  static void Unload(Record& scene);
  static void EndOfFrame();
  static void Reset();
};

}  // namespace engine
