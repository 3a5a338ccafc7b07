/*
 * Keeps the scene records, finds them by integer handle, and queues loads and unloads for
 * EndOfFrame to carry out. LoadScene builds its scene at once while LoadSceneAsync only queues a
 * request, but both wait in the same queue for Activate. Unload tears a scene down and passes the
 * active role on. Hooks and event listeners can change the record list in the middle of these
 * steps, so the code carries handles across such calls and looks the record up again with Find.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/DestroyQueue.h"
#include "engine/core/SceneLoadOperation.h"
#include "engine/core/SceneManagerState.h"
#include "engine/core/SceneUnloadOperation.h"
#include "engine/core/Time.h"
#include "engine/core/TimeState.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

const std::string& EmptyName() {
  static const std::string empty;
  return empty;
}

}  // namespace

SceneManager::State& SceneManager::state() {
  // The state is allocated once and not deleted, so it stays usable while other static objects are
  // destroyed at exit.
  static State* state = new State();
  return *state;
}

SceneManager::Record* SceneManager::Find(int handle) {
  // Handle 0 means no scene; CreateRecord starts numbering at 1.
  if (handle == 0) return nullptr;
  for (const auto& record : state().scenes) {
    if (record->handle == handle) return record.get();
  }
  return nullptr;
}

SceneManager::Record* SceneManager::FindLoaded(int handle) {
  Record* record = Find(handle);
  return record != nullptr && record->loaded ? record : nullptr;
}

SceneManager::Record& SceneManager::CreateRecord(std::string_view name, int buildIndex, bool loaded) {
  State& s = state();
  auto record = std::make_unique<Record>();
  // Handles count up and are not reused, even after Reset, so an old handle can't come to mean a
  // newer scene.
  record->handle = s.nextHandle++;
  record->name = std::string(name);
  record->path = std::string(name);
  record->buildIndex = buildIndex;
  record->loaded = loaded;
  s.scenes.push_back(std::move(record));
  return *s.scenes.back();
}

// Does more than read: if the stored handle no longer names a loaded, ordinary scene, the first
// such scene in load order takes over, and if there is none an empty "Untitled" is created.
// Neither repair raises activeSceneChanged. Several public methods call this just to make sure a
// scene exists.
SceneManager::Record& SceneManager::ActiveRecord() {
  State& s = state();
  if (Record* active = FindLoaded(s.activeHandle); active != nullptr && !active->keptAlive) return *active;
  for (const auto& record : s.scenes) {
    if (record->loaded && !record->keptAlive) {
      s.activeHandle = record->handle;
      return *record;
    }
  }
  Record& fresh = CreateRecord("Untitled", -1, true);
  s.activeHandle = fresh.handle;
  return fresh;
}

// Created on first use, so the scene list has no kept-alive record until something asks for one.
SceneManager::Record& SceneManager::KeptAliveRecord() {
  State& s = state();
  if (Record* kept = Find(s.keptAliveHandle)) return *kept;
  Record& kept = CreateRecord(kDontDestroyOnLoadName, -1, true);
  kept.keptAlive = true;
  s.keptAliveHandle = kept.handle;
  return kept;
}

Scene SceneManager::GetActiveScene() { return Scene(ActiveRecord().handle); }

bool SceneManager::SetActiveScene(Scene scene) {
  State& s = state();
  Record* record = FindLoaded(scene.handle());
  if (record == nullptr || record->keptAlive) {
    Debug::LogError("SceneManager.SetActiveScene failed; scene '" + scene.name() +
                    "' is not loaded and therefore cannot be set active");
    return false;
  }
  const Scene previous(ActiveRecord().handle);
  if (previous.handle() == record->handle) return true;
  // The new handle is stored before the event, so a listener that calls GetActiveScene already
  // gets the new scene.
  s.activeHandle = record->handle;
  s.activeSceneChanged.Invoke(previous, scene);
  return true;
}

int SceneManager::sceneCount() {
  ActiveRecord();
  const auto& scenes = state().scenes;
  return static_cast<int>(std::count_if(scenes.begin(), scenes.end(), [](const auto& r) { return !r->keptAlive; }));
}

Scene SceneManager::GetSceneAt(int index) {
  ActiveRecord();
  int i = 0;
  for (const auto& record : state().scenes) {
    if (record->keptAlive) continue;
    // The counter advances only on ordinary scenes. With records A, kept-alive, C, index 1 fails
    // on A (0), skips the second record and returns C. A negative index matches nothing and ends
    // in the error below.
    if (i++ == index) return Scene(record->handle);
  }
  Debug::LogErrorFormat("SceneManager.GetSceneAt: index %d is out of range", index);
  return Scene();
}

// Also finds scenes that are built but not yet loaded. If a scene was loaded twice under one name,
// the earlier record wins.
Scene SceneManager::GetSceneByName(std::string_view name) {
  for (const auto& record : state().scenes) {
    if (!record->keptAlive && record->name == name) return Scene(record->handle);
  }
  return Scene();
}

Scene SceneManager::GetSceneByBuildIndex(int buildIndex) {
  for (const auto& record : state().scenes) {
    // Scenes outside the build list store -1, so without the `buildIndex >= 0` test a query for -1
    // would return one of them.
    if (!record->keptAlive && buildIndex >= 0 && record->buildIndex == buildIndex) return Scene(record->handle);
  }
  return Scene();
}

Scene SceneManager::CreateScene(std::string_view name) {
  ActiveRecord();  // the default scene stays the active one
  // The kept-alive name needs its own comparison because GetSceneByName skips that record.
  if (name.empty() || GetSceneByName(name).IsValid() || name == kDontDestroyOnLoadName) {
    Debug::LogError("SceneManager.CreateScene: a scene named '" + std::string(name) +
                    "' already exists or the name is empty");
    return Scene();
  }
  return Scene(CreateRecord(name, -1, true).handle);
}

// Creates a record and lets a source fill it, leaving it unloaded; Activate makes it live later.
// Returns null if no source has the name or the build fails.
SceneManager::Record* SceneManager::BuildRecord(std::string_view name) {
  State& s = state();
  ISceneSource* source = nullptr;
  // Sources are asked in registration order, so an earlier one hides a later one with the same
  // scene name.
  for (ISceneSource* candidate : s.sources) {
    if (candidate->Has(name)) {
      source = candidate;
      break;
    }
  }
  if (source == nullptr) {
    Debug::LogError("Scene '" + std::string(name) +
                    "' couldn't be loaded because it has not been added to the build list or no scene "
                    "source provides it.");
    return nullptr;
  }
  Record& record = CreateRecord(name, BuildIndexOf(name), false);
  // Only the handle is carried past Build, in case the record list changes meanwhile; the record
  // is looked up again afterwards.
  const int handle = record.handle;
  Scene scene(handle);
  if (!source->Build(name, scene)) {
    Debug::LogError("Scene '" + std::string(name) + "' failed to build.");
    if (Record* failed = Find(handle)) {
      // Removes whatever roots the source had added before failing. The record was not loaded yet,
      // so no sceneUnloaded is raised.
      Unload(*failed);
    }
    return nullptr;
  }
  return Find(handle);
}

Scene SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
  // Makes sure an active scene exists before the new record is added, so an additive load has one
  // beside it.
  ActiveRecord();
  Record* record = BuildRecord(name);
  if (record == nullptr) return Scene();
  Ref<SceneLoadOperation> operation(new SceneLoadOperation(std::string(name), mode, false));
  // Marking the operation built makes EndOfFrame skip its build step. The scene returned below is
  // valid at once, but isLoaded() stays false until activation.
  operation->MarkBuilt(record->handle, Time::frameCount());
  state().loads.push_back(operation);
  return Scene(record->handle);
}

Scene SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
  const std::string& name = GetBuildSceneName(buildIndex);
  // An index out of range and an empty entry in the build list both end here.
  if (name.empty()) {
    Debug::LogErrorFormat("Scene with build index: %d couldn't be loaded because it is not in the build list",
                          buildIndex);
    return Scene();
  }
  return LoadScene(std::string_view(name), mode);
}

Ref<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  ActiveRecord();
  State& s = state();
  // Only checks that some source has the name now. The build happens in EndOfFrame, and if the
  // source has been removed by then the operation fails there.
  const bool known = std::any_of(s.sources.begin(), s.sources.end(),
                                 [&](ISceneSource* source) { return source->Has(name); });
  if (!known) {
    Debug::LogError("Scene '" + std::string(name) +
                    "' couldn't be loaded because it has not been added to the build list or no scene "
                    "source provides it.");
    return nullptr;
  }
  Ref<SceneLoadOperation> operation(new SceneLoadOperation(std::string(name), mode, true));
  s.loads.push_back(operation);
  return operation;
}

Ref<AsyncOperation> SceneManager::UnloadSceneAsync(Scene scene) {
  State& s = state();
  Record* record = Find(scene.handle());
  if (record == nullptr || record->keptAlive) {
    Debug::LogError("SceneManager.UnloadSceneAsync: the scene is not valid");
    return nullptr;
  }
  const auto loadedCount = std::count_if(s.scenes.begin(), s.scenes.end(),
                                         [](const auto& r) { return r->loaded && !r->keptAlive; });
  // With one loaded scene the count is 1 and the request is refused; with two it goes through. A
  // scene that is built but not loaded skips this test, as dropping it takes no loaded scene away.
  if (record->loaded && loadedCount <= 1) {
    Debug::LogWarning("Unloading the last loaded scene " + record->name +
                      " is not supported. Load another scene instead.");
    return nullptr;
  }
  Ref<SceneUnloadOperation> operation(new SceneUnloadOperation(record->handle));
  s.unloads.push_back(operation);
  return operation;
}

Ref<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
  const Scene scene = GetSceneByName(name);
  if (!scene.IsValid()) {
    Debug::LogError("SceneManager.UnloadSceneAsync: no scene named '" + std::string(name) + "'");
    return nullptr;
  }
  return UnloadSceneAsync(scene);
}

void SceneManager::AddRoot(Record& scene, GameObject* root) { scene.roots.push_back(Ref<GameObject>(root)); }

void SceneManager::RemoveRoot(Record& scene, GameObject* root) {
  auto found = std::find_if(scene.roots.begin(), scene.roots.end(),
                            [root](const Ref<GameObject>& r) { return r.get() == root; });
  if (found == scene.roots.end()) return;
  // The reference goes to DestroyQueue first, so erasing the slot below is not what releases the
  // object.
  DestroyQueue::instance().Bury(std::move(*found));
  scene.roots.erase(found);
}

// Shared by MoveGameObjectToScene, DontDestroyOnLoad and Adopt, which check beforehand that the
// object is a suitable root.
bool SceneManager::MoveRoot(GameObject* root, Record& scene) {
  if (root->sceneHandle_ == scene.handle) return true;
  // Holds the object between leaving the old scene's roots and joining the new ones.
  Ref<GameObject> keep(root);
  if (Record* old = Find(root->sceneHandle_)) RemoveRoot(*old, root);
  AddRoot(scene, root);
  // The handle must be set before the refresh, so that code run by the refresh sees the object in
  // its new scene.
  root->SetSceneHandle(scene.handle);
  root->RefreshHierarchy();
  return true;
}

bool SceneManager::MoveGameObjectToScene(GameObject* object, Scene scene) {
  if (!IsAlive(object) || object->transform()->parent() != nullptr) {
    Debug::LogError("SceneManager.MoveGameObjectToScene: only root GameObjects can be moved");
    return false;
  }
  Record* record = Find(scene.handle());
  if (record == nullptr) {
    Debug::LogError("SceneManager.MoveGameObjectToScene: the target scene is not valid");
    return false;
  }
  return MoveRoot(object, *record);
}

void SceneManager::DontDestroyOnLoad(Object* object) {
  GameObject* target = nullptr;
  if (IsAlive(object)) {
    if (GameObject* asObject = object->As<GameObject>()) {
      target = asObject;
    } else if (Component* component = object->As<Component>()) {
      target = component->gameObject();
    }
  }
  if (target == nullptr) {
    Debug::LogWarning("DontDestroyOnLoad: the object is missing or not a GameObject or Component");
    return;
  }
  // The whole tree moves, because only roots are held by a scene; a child can't be kept alive
  // apart from its parent.
  GameObject* root = target->transform()->root()->gameObject();
  if (root != target) {
    Debug::LogWarning("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects; "
                      "moving the root '" + root->name() + "' instead.");
  }
  MoveRoot(root, KeptAliveRecord());
}

Scene SceneManager::dontDestroyOnLoadScene() { return Scene(KeptAliveRecord().handle); }

bool SceneManager::Adopt(GameObject* root, Scene scene) {
  if (!IsAlive(root) || !root->isDetached() || root->transform()->parent() != nullptr) {
    Debug::LogError("SceneManager.Adopt: needs a detached root object");
    return false;
  }
  // An invalid handle, such as a default Scene, selects the active scene instead of failing.
  Record* record = scene.IsValid() ? Find(scene.handle()) : &ActiveRecord();
  if (record == nullptr) {
    Debug::LogError("SceneManager.Adopt: the target scene is not valid");
    return false;
  }
  return MoveRoot(root, *record);
}

void SceneManager::AddSceneSource(ISceneSource* source) {
  auto& sources = state().sources;
  // Null and repeated sources are ignored. The list holds raw pointers, so a source must be
  // removed before it is destroyed.
  if (source != nullptr && std::find(sources.begin(), sources.end(), source) == sources.end()) {
    sources.push_back(source);
  }
}

void SceneManager::RemoveSceneSource(ISceneSource* source) { std::erase(state().sources, source); }

// Existing records keep the build index they were created with; only later loads use the new list.
void SceneManager::SetBuildList(std::vector<std::string> names) { state().buildList = std::move(names); }

int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(state().buildList.size()); }

const std::string& SceneManager::GetBuildSceneName(int buildIndex) {
  const auto& list = state().buildList;
  if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) return EmptyName();
  return list[static_cast<std::size_t>(buildIndex)];
}

// A name listed twice gets its first position: in {A, B, A}, A gives 0.
int SceneManager::BuildIndexOf(std::string_view name) {
  const auto& list = state().buildList;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] == name) return static_cast<int>(i);
  }
  return -1;
}

Event<Scene, LoadSceneMode>& SceneManager::sceneLoaded() { return state().sceneLoaded; }
Event<Scene>& SceneManager::sceneUnloaded() { return state().sceneUnloaded; }
Event<Scene, Scene>& SceneManager::activeSceneChanged() { return state().activeSceneChanged; }

// Turns a built scene into a loaded one: unload the others in Single mode, mark it loaded, switch
// the active scene, refresh the roots, then raise sceneLoaded.
void SceneManager::Activate(Record& scene, LoadSceneMode mode) {
  State& s = state();
  const int handle = scene.handle;
  if (mode == LoadSceneMode::Single) {
    // Handles are collected first because Unload erases from the list being walked. Scenes still
    // waiting for activation are not loaded, so they are left out and survive for their own turn
    // in the queue.
    std::vector<int> others;
    for (const auto& record : s.scenes) {
      if (record->loaded && !record->keptAlive && record->handle != handle) others.push_back(record->handle);
    }
    for (int other : others) {
      if (Record* record = Find(other)) Unload(*record);
    }
  }
  // Hooks and listeners run during the unloads may have removed this scene too, so `scene` must
  // not be used from here on.
  Record* record = Find(handle);
  if (record == nullptr) return;
  record->loaded = true;
  if (mode == LoadSceneMode::Single) {
    // The unloads above may already have changed the active handle. With A active and B also
    // loaded, unloading A raises A to B, unloading B leaves 0, and the event here then goes from 0
    // to the new scene, unless a listener steps in.
    const int previous = s.activeHandle;
    s.activeHandle = handle;
    if (previous != handle) s.activeSceneChanged.Invoke(Scene(previous), Scene(handle));
    Time::state().levelLoadTime = Time::state().time;
  }
  // Refreshing a root can add or remove roots, or unload the scene. The index and the size read
  // again on each pass tolerate a reallocated vector, the Ref holds the current root, and the new
  // lookup stops the loop if the record is gone, in which case sceneLoaded is not raised.
  for (std::size_t i = 0; i < record->roots.size(); ++i) {
    Ref<GameObject> root = record->roots[i];
    root->RefreshHierarchy();
    record = Find(handle);
    if (record == nullptr) return;
  }
  s.sceneLoaded.Invoke(Scene(handle), mode);
}

// Destroys the scene's objects, hands the active role on, raises events and erases the record. The
// reference passed in is dead afterwards.
void SceneManager::Unload(Record& scene) {
  State& s = state();
  const int handle = scene.handle;
  // Take the roots out whole (removing them one by one from the front is
  // quadratic); teardown hooks may add new roots, so repeat until none is left.
  for (Record* record = Find(handle); record != nullptr && !record->roots.empty(); record = Find(handle)) {
    std::vector<Ref<GameObject>> roots;
    roots.swap(record->roots);
    for (const Ref<GameObject>& root : roots) Object::DestroyImmediate(root.get());
    for (Ref<GameObject>& root : roots) DestroyQueue::instance().Bury(std::move(root));
  }
  Record* record = Find(handle);
  if (record == nullptr) return;
  // Kept for the event below: a scene dropped before activation leaves without sceneUnloaded.
  const bool wasLoaded = record->loaded;
  record->loaded = false;
  if (s.activeHandle == handle) {
    s.activeHandle = 0;
    for (const auto& other : s.scenes) {
      if (other->loaded && !other->keptAlive) {
        s.activeHandle = other->handle;
        // Listeners may change the scene list, so the loop has to end right after this call
        // instead of advancing its iterator.
        s.activeSceneChanged.Invoke(Scene(handle), Scene(other->handle));
        break;
      }
    }
  }
  if (wasLoaded) s.sceneUnloaded.Invoke(Scene(handle));
  // Erased last, so that during the events above the handle still finds its name and path,
  // although isLoaded() is already false.
  std::erase_if(s.scenes, [handle](const auto& r) { return r->handle == handle; });
  if (s.keptAliveHandle == handle) s.keptAliveHandle = 0;
}

// Runs unloads, then builds pending asynchronous loads, then activates finished ones from the
// front of the queue.
void SceneManager::EndOfFrame() {
  State& s = state();
  if (!s.unloads.empty()) {
    std::vector<Ref<SceneUnloadOperation>> unloads;
    // Swapping the queue out lets teardown hooks request further unloads; those wait for the next
    // call.
    unloads.swap(s.unloads);
    for (const auto& operation : unloads) {
      // If one scene was queued twice, the second operation finds no record and simply completes.
      if (Record* record = Find(operation->sceneHandle())) Unload(*record);
      operation->Finish();
    }
  }
  if (s.loads.empty()) return;
  const int frame = Time::frameCount();
  // A build may queue more loads, so the loop uses an index, reads the size again on each pass and
  // copies the Ref; a range-based loop would break when the vector grows.
  for (std::size_t i = 0; i < s.loads.size(); ++i) {
    Ref<SceneLoadOperation> operation = s.loads[i];
    if (operation->built() || operation->isDone()) continue;
    Record* record = BuildRecord(operation->sceneName());
    if (record == nullptr) {
      operation->Fail();
    } else {
      operation->MarkBuilt(record->handle, frame);
    }
  }
  // Only the front entry is considered, which keeps activation in request order: a load that has
  // to wait also holds back those behind it, synchronous ones included.
  while (!s.loads.empty()) {
    Ref<SceneLoadOperation> operation = s.loads.front();
    if (!operation->isDone()) {
      // An asynchronous load built in frame 10 stops here in frame 10 (10 >= 10) and passes in
      // frame 11, leaving its caller time to see progress at 0.9.
      if (operation->asynchronous() && operation->builtFrame() >= frame) break;
      if (!operation->allowSceneActivation()) break;
    }
    // Removed before activation, because hooks run by Activate may add to this queue or clear it.
    s.loads.erase(s.loads.begin());
    if (operation->isDone()) continue;
    // If the scene was unloaded while it waited, activation is skipped and the operation still
    // completes.
    if (Record* record = Find(operation->sceneHandle())) Activate(*record, operation->mode());
    operation->Finish();
  }
}

// Drops queued operations and unloads each scene, the kept-alive one included. Sources, the build
// list and event listeners stay. The next call to ActiveRecord creates a new "Untitled".
void SceneManager::Reset() {
  State& s = state();
  s.loads.clear();
  s.unloads.clear();
  // Unload in reverse so no active-scene hand-over happens on the way.
  s.activeHandle = 0;
  // The last record is fetched again on each pass, so scenes created by teardown hooks are
  // unloaded as well.
  while (!s.scenes.empty()) {
    Record& record = *s.scenes.back();
    record.keptAlive = true;  // not a candidate for the active scene
    Unload(record);
  }
  s.activeHandle = 0;
  s.keptAliveHandle = 0;
}

}  // namespace engine
