/*
 * Checks Engine.SceneManager from Lua against scenes served out of memory. RootsSource builds a
 * scene by creating one GameObject per listed name, and the fixture registers it with the static
 * SceneManager and sets the build list. The tests ask for loads and unloads in Lua, advance the
 * engine with Runtime::Tick, then compare the text that the event handlers collected in the global
 * `seen`. Runtime, SceneManager and the script event holders are shared by the whole process, so
 * TearDown undoes each of them.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/ISceneSource.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "tests/engine/lua/LuaTestTypes.h"

namespace engine::luatest {
namespace {

// Scenes by name, each with the named root objects.
class RootsSource : public ISceneSource {
 public:
  // std::less<> lets find() take a string_view without building a std::string first.
  std::map<std::string, std::vector<std::string>, std::less<>> scenes;

  bool Has(std::string_view name) const override { return scenes.find(name) != scenes.end(); }
  // `name` must be a key of `scenes`, as Has() reports, because the result of find() is used
  // directly. Roots are created in list order, which is the order the tests expect from
  // GetRootGameObjects.
  bool Build(std::string_view name, Scene& scene) override {
    for (const std::string& root : scenes.find(name)->second) GameObject::Create(root, scene);
    return true;
  }
};

// Scripts reach scenes through Engine.SceneManager; `SM` is that table.
class LuaScene : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears whatever an earlier test left in the process-wide runtime before this one sets up its
    // own scenes.
    Runtime::Shutdown();
    Debug::SetConsoleOutput(false);
    // The longest test here runs six ticks of 0.1 s, 0.6 s in total, which stays below this fixed
    // step of 1 s.
    Time::setFixedDeltaTime(1.0f);
    source_.scenes = {{"Boot", {"boot"}}, {"Level", {"ground", "hero"}}};
    SceneManager::AddSceneSource(&source_);
    // The position in this list is the build index: Boot is 0 and Level is 1.
    SceneManager::SetBuildList({"Boot", "Level"});
    state_ = MakeState();
    ASSERT_TRUE(RunLua(*state_, "SM = Engine.SceneManager"));
  }
  void TearDown() override {
    // The event holders are static: leave none behind for other tests.
    EXPECT_TRUE(RunLua(*state_, "SM.sceneLoaded, SM.sceneUnloaded, SM.activeSceneChanged = nil, nil, nil"));
    state_.reset();
    // The manager was given the address of a fixture member, so the source has to be taken out
    // before the fixture is destroyed.
    SceneManager::RemoveSceneSource(&source_);
    SceneManager::SetBuildList({});
    Runtime::Shutdown();
    Debug::SetConsoleOutput(true);
  }

  RootsSource source_;
  std::unique_ptr<LuaState> state_;
};

TEST_F(LuaScene, ScenesCrossAsSceneObjectsWithTheirMembers) {
  // Failures to find or create a scene give a scene value whose IsValid() is false, not nil or an
  // error; errors are kept for arguments of the wrong type and for writes to read-only members. A
  // scene made at run time has buildIndex -1. A new GameObject lands in the active scene until it
  // is moved.
  EXPECT_TRUE(RunLua(*state_, R"(
    local function errorOf(f) local ok, err = pcall(f) assert(not ok) return err end
    local untitled = SM.GetActiveScene()
    assert(untitled:IsValid() and untitled.isLoaded and untitled.name == "Untitled", untitled.name)
    assert(untitled == SM.GetActiveScene(), "the same scene is the same value")
    assert(SM.GetSceneByName("Untitled") == untitled and SM.GetSceneAt(0) == untitled)

    local extra = SM.CreateScene("Extra")
    assert(extra ~= untitled and extra.name == "Extra" and extra.isLoaded)
    assert(extra.buildIndex == -1 and extra.rootCount == 0 and #extra:GetRootGameObjects() == 0)
    assert(not SM.CreateScene("Extra"):IsValid(), "a taken name gives the invalid scene")
    assert(not SM.GetSceneByName("Nowhere"):IsValid())
    assert(SM.sceneCount == 2 and SM.sceneCountInBuildSettings == 2)

    local thing = Engine.GameObject.New("thing")
    assert(thing.scene == untitled)
    assert(SM.MoveGameObjectToScene(thing, extra))
    assert(thing.scene == extra and extra.rootCount == 1 and extra:GetRootGameObjects()[1] == thing)
    assert(SM.SetActiveScene(extra) and SM.GetActiveScene() == extra)
    assert(not SM.SetActiveScene(nil), "nil is the invalid scene")

    assert(errorOf(function() SM.SetActiveScene("Extra") end) ==
           "invalid arguments to method: Engine.SceneManager.SetActiveScene")
    assert(errorOf(function() SM.MoveGameObjectToScene(extra, thing) end) ==
           "invalid arguments to method: Engine.SceneManager.MoveGameObjectToScene")
    assert(errorOf(function() extra.name = "Renamed" end) == "Engine.Scene.name is read-only")
  )"));
}

TEST_F(LuaScene, LoadingAndUnloadingRaiseTheScriptEventsWithTheScene) {
  // This chunk installs the handlers and asks for the load; the events are checked after the next
  // Tick. `seen` and `untitled` are globals because the later chunks read them.
  ASSERT_TRUE(RunLua(*state_, R"(
    seen = {}
    SM.sceneLoaded = function(scene, mode)
      seen[#seen + 1] = "loaded " .. scene.name .. " " .. mode.name .. " " .. tostring(scene.isLoaded) ..
                        " " .. scene.rootCount
    end
    SM.sceneUnloaded = function(scene) seen[#seen + 1] = "unloaded " .. scene.name end
    untitled = SM.GetActiveScene()
    SM.activeSceneChanged = function(from, to)
      -- a single load unloads the old scene first, so there is no previous one
      seen[#seen + 1] = "active " .. (from:IsValid() and from.name or "none") .. ">" .. to.name
    end
    SM.LoadScene("Level")
  )"));
  Runtime::Tick(0.1f);
  // The order is part of the check: the old scene unloads, the active scene changes, then
  // sceneLoaded fires with the roots already in place, hence the 2 for ground and hero. Lua arrays
  // start at 1, so hero is entry 2.
  EXPECT_TRUE(RunLua(*state_, R"(
    local text = table.concat(seen, ", ")
    assert(text == "unloaded Untitled, active none>Level, loaded Level Single true 2", text)
    assert(not untitled:IsValid(), "a held scene answers invalid once unloaded")
    level = SM.GetActiveScene()
    assert(level.buildIndex == 1 and level:GetRootGameObjects()[2].name == "hero")
    seen = {}
    op = SM.LoadSceneAsync(0, Engine.LoadSceneMode.Additive)
    assert(op ~= nil and not op.isDone)
  )"));
  // An asynchronous load may take several ticks; it has to be finished after three.
  for (int i = 0; i < 3; ++i) Runtime::Tick(0.1f);
  // Only a loaded entry is expected: an additive load neither unloads a scene nor changes the
  // active one. Index 0 was Boot in the build list.
  EXPECT_TRUE(RunLua(*state_, R"(
    assert(op.isDone and table.concat(seen, ", ") == "loaded Boot Additive true 1", table.concat(seen, ", "))
    assert(SM.GetActiveScene() == level, "an additive load keeps the active scene")
    seen = {}
    SM.sceneLoaded = nil
    assert(SM.sceneLoaded == nil)
    assert(SM.UnloadSceneAsync(SM.GetSceneByName("Boot")) ~= nil)
    SM.LoadScene("Boot", Engine.LoadSceneMode.Additive)
  )"));
  Runtime::Tick(0.1f);
  Runtime::Tick(0.1f);
  // Boot was asked to load again in the same chunk as its unload, but sceneLoaded had been set to
  // nil by then, so only the unload is recorded.
  EXPECT_TRUE(RunLua(*state_, R"(
    local text = table.concat(seen, ", ")
    assert(text == "unloaded Boot", "a cleared handler is not called: " .. text)
  )"));
}

}  // namespace
}  // namespace engine::luatest
