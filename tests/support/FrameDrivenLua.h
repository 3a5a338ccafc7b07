#pragma once

// Real Lua over the global registry, driven by the per-frame driver: routines
// and frame events advance with Runtime::Tick. Kept across scene loads, so a
// single scene load does not destroy the driver with the old scene.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/lua/LuaLooper.h"
#include "engine/lua/LuaState.h"
#include "engine/reflect/TypeRegistry.h"

namespace corvane::test {

class FrameDrivenLua {
 public:
  // Starts the state and the driver and defines Set, Get and errorOf.
  ::testing::AssertionResult Start() {
    lua_ = std::make_unique<engine::LuaState>();
    lua_->Bind(engine::TypeRegistry::Global());
    if (!lua_->Start()) return ::testing::AssertionFailure() << "the Lua state did not start";
    engine::GameObject* driver = engine::GameObject::Create("lua");
    engine::SceneManager::DontDestroyOnLoad(driver);
    looper_ = engine::Ref<engine::LuaLooper>(driver->AddComponent<engine::LuaLooper>());
    looper_->SetState(lua_.get());
    return Run(R"(
      function Set(name, value) _G[name] = value end
      function Get(name) return _G[name] end
      function errorOf(f) local ok, err = pcall(f) assert(not ok, "no error") return err end
    )");
  }

  void Stop() {
    if (engine::IsAlive(looper_.get())) looper_->Stop();
    looper_ = nullptr;
    lua_.reset();
  }

  // Runs `code`; a failure carries the log lines it produced.
  ::testing::AssertionResult Run(std::string_view code) {
    engine::Debug::Capture capture;
    if (lua_->DoString(code, "=test")) return ::testing::AssertionSuccess();
    std::string log;
    for (const engine::Debug::Line& line : capture.lines()) log += line.message + "\n";
    return ::testing::AssertionFailure() << log;
  }

  void Set(const std::string& name, const engine::Value& value) {
    ASSERT_TRUE(lua_->GetFunction("Set").PCall(std::array{engine::Value(name), value}));
  }

  engine::Value Get(const std::string& name) {
    std::vector<engine::Value> out;
    EXPECT_TRUE(lua_->GetFunction("Get").PCall(std::array{engine::Value(name)}, &out));
    return out.empty() ? engine::Value() : out.front();
  }

  // Frames a millisecond apart until the Lua global `flag` is true (20 s at most).
  bool FramesUntil(const std::string& flag) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Get(flag) != engine::Value(true)) {
      if (std::chrono::steady_clock::now() > end) return false;
      engine::Runtime::Tick(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  engine::LuaState& state() { return *lua_; }

 private:
  std::unique_ptr<engine::LuaState> lua_;
  engine::Ref<engine::LuaLooper> looper_;
};

}  // namespace corvane::test
