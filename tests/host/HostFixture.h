#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/io/File.h"
#include "engine/lua/LuaApi.h"
#include "engine/lua/LuaState.h"
#include "engine/reflect/Value.h"
#include "host/boot/AppFacade.h"
#include "host/boot/DeviceFacts.h"
#include "host/binding/HostInstall.h"
#include "host/boot/KaConfig.h"
#include "tests/support/TestFolder.h"
#include "host/boot/Main.h"
#include "host/boot/ManagerName.h"
#include "host/luahost/LuaManager.h"

namespace Corvane::test {

// A throw-away app package (StreamingAssets/Lua holds the scripts) and a
// clean registry, runtime and platform for each test. It runs in debug mode,
// where the host reads loose script files; tests of the release path turn it off.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Runtime::Shutdown();
    AppFacade::Reset();
    LuaManager::SetScriptSource(nullptr);
    engine::Application::ClearEmulatedPlatform();
    DeviceFacts::setSupports64Bit(true);
    engine::Debug::SetConsoleOutput(false);
    root_ = corvane::test::TestFolder("corvane-host");
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "StreamingAssets" / "Lua");
    std::filesystem::create_directories(root_ / "persistent");
    engine::Application::setDataPath(root_.string());
    engine::Application::setStreamingAssetsPath((root_ / "StreamingAssets").string());
    engine::Application::setPersistentDataPath((root_ / "persistent").string());
    KaConfig::Reload();
    KaConfig::setDebugMode(true);
    InstallHost();
  }

  void TearDown() override {
    engine::Runtime::Shutdown();
    AppFacade::Reset();
    LuaManager::SetScriptSource(nullptr);
    engine::Application::ClearEmulatedPlatform();
    DeviceFacts::setSupports64Bit(true);
    KaConfig::setDebugMode(false);
    engine::Debug::SetConsoleOutput(true);
    std::filesystem::remove_all(root_);
  }

  void WriteScript(const std::string& name, const std::string& text) {
    ASSERT_TRUE(engine::File::WriteAllText(root_ / "StreamingAssets" / "Lua" / name, text));
  }

  // The default entry script: records what the host calls.
  void WriteDefaultMain() {
    WriteScript("mainEx.lua", R"(
      calls = {}
      local function note(s) calls[#calls + 1] = s; Corvane.Util.Log("lua: " .. s) end
      function Main(scene) note("Main " .. tostring(scene)) end
      function OnLevelWasLoaded(name, index) note("Level " .. name .. " " .. tostring(index)) end
      function OnApplicationQuit() note("Quit") end
    )");
  }

  // A loaded, active scene named `name` holding the manager host object with the boot component.
  engine::GameObject* BootScene(const std::string& name) {
    engine::Scene scene = engine::SceneManager::CreateScene(name);
    EXPECT_TRUE(engine::SceneManager::SetActiveScene(scene));
    engine::GameObject* host = engine::GameObject::Create("GameManager", scene);
    host->AddComponent<Main>();
    return host;
  }

  LuaManager* Host() { return AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua); }

  std::filesystem::path root_;
};

// The host booted in a scene with an entry script whose Main does nothing;
// Lua checks run in the host's own runtime.
class LuaHostTest : public HostTest {
 protected:
  void BootLuaHost(const std::string& scene = "update") {
    WriteScript("mainEx.lua", "function Main(scene) end");
    host_ = BootScene(scene);
    engine::Runtime::Tick(0.1f);
    ASSERT_NE(Host(), nullptr);
    lua_ = Host()->getLuaState();
    ASSERT_NE(lua_, nullptr);
  }

  // Runs `code`; a failure carries every line the host logged meanwhile.
  ::testing::AssertionResult Lua(const std::string& code) {
    engine::Debug::Capture capture;
    if (lua_->DoString(code)) return ::testing::AssertionSuccess();
    std::string errors;
    for (const auto& line : capture.lines()) errors += line.message + "\n";
    return ::testing::AssertionFailure() << errors;
  }

  // Makes `value` the Lua global `name`.
  void Global(const char* name, const engine::Value& value) {
    lua_->Push(value);
    lua_setglobal(lua_->L(), name);
  }

  engine::GameObject* host_ = nullptr;
  engine::LuaState* lua_ = nullptr;
};

}  // namespace Corvane::test
