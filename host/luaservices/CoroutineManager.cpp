/*
 * Runs coroutines on one shared component, started directly or by a name bound to a maker
 * function. A start by name looks up the maker, runs its routine on the runner and files the
 * handle under that name for a later stop. Makers, handles and the runner live in function-local
 * statics built on first use, so makers can be defined before there is a runner.
 */
#include "host/luaservices/CoroutineManager.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "host/luaservices/CoroutineRunner.h"

namespace Corvane {

std::map<std::string, CoroutineManager::Maker, std::less<>>& CoroutineManager::Makers() {
  static std::map<std::string, Maker, std::less<>> makers;
  return makers;
}

std::map<std::string, std::vector<engine::RoutineHandle>, std::less<>>& CoroutineManager::Named() {
  static std::map<std::string, std::vector<engine::RoutineHandle>, std::less<>> named;
  return named;
}

engine::Ref<CoroutineRunner>& CoroutineManager::RunnerRef() {
  static engine::Ref<CoroutineRunner> runner;
  return runner;
}

CoroutineRunner* CoroutineManager::Runner() {
  engine::Ref<CoroutineRunner>& runner = RunnerRef();
  if (runner.IsAlive()) return runner.get();
  Named().clear();  // handles of a destroyed runner stopped with it
  engine::GameObject* object = engine::GameObject::Create("CoroutineManager");
  engine::SceneManager::DontDestroyOnLoad(object);
  runner = engine::Ref<CoroutineRunner>(object->AddComponent<CoroutineRunner>());
  return runner.get();
}

engine::RoutineHandle CoroutineManager::StartCoroutine(engine::Routine routine) {
  return Runner()->StartRoutine(std::move(routine));
}

engine::RoutineHandle CoroutineManager::StartCoroutine(std::string_view name, const engine::Value& arg) {
  auto maker = Makers().find(name);
  if (maker == Makers().end()) {
    engine::Debug::LogWarning("CoroutineManager: no routine named " + std::string(name));
    return {};
  }
  // Fetched before the handle is filed: creating a new runner clears Named(), which would drop a
  // handle stored earlier.
  CoroutineRunner* runner = Runner();
  const engine::RoutineHandle handle = runner->StartRoutine(maker->second(arg));
  if (handle.IsValid()) Named()[std::string(name)].push_back(handle);
  return handle;
}

void CoroutineManager::StopCoroutine(engine::RoutineHandle handle) {
  // Tests RunnerRef() instead of calling Runner(), so that a stop does not create a runner.
  if (handle.IsValid() && RunnerRef().IsAlive()) RunnerRef()->StopRoutine(handle);
}

void CoroutineManager::StopCoroutine(std::string_view name) {
  auto named = Named().find(name);
  if (named == Named().end()) return;
  // The list is moved out and its entry erased before the loop, so code run by a stop can use the
  // same name without changing the vector being walked.
  const std::vector<engine::RoutineHandle> handles = std::move(named->second);
  Named().erase(named);
  for (engine::RoutineHandle handle : handles) StopCoroutine(handle);
}

void CoroutineManager::StopAllCoroutines() {
  Named().clear();
  if (RunnerRef().IsAlive()) RunnerRef()->StopAllRoutines();
}

void CoroutineManager::Define(std::string name, Maker maker) { Makers()[std::move(name)] = std::move(maker); }

// Routines already started under the name keep their handles in Named(), so StopCoroutine(name)
// still reaches them.
void CoroutineManager::Undefine(std::string_view name) {
  auto maker = Makers().find(name);
  if (maker != Makers().end()) Makers().erase(maker);
}

}  // namespace Corvane
