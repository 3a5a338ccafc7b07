#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/animation/AnimationTypes.h"
#include "engine/lua/LuaApi.h"
#include "engine/lua/LuaState.h"
#include "engine/physics2d/Physics2DTypes.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/UITypes.h"
#include "host/luaservices/BehaviourTypes.h"
#include "tests/host/HostFixture.h"

namespace Corvane::test {

// The host booted in a scene "game" with the behaviours registered; Lua
// checks run in the host's runtime.
class BehaviourTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    RegisterOnce();
    WriteScript("mainEx.lua", "function Main(scene) end");
    BootScene("game");
    engine::Runtime::Tick(0.1f);
    ASSERT_NE(Host(), nullptr);
    lua_ = Host()->getLuaState();
    ASSERT_NE(lua_, nullptr);
  }

  static void RegisterOnce() {
    static const bool once = [] {
      engine::EnsureEngineTypesRegistered();
      engine::EnsureUITypesRegistered();
      engine::EnsureAnimationTypesRegistered();
      engine::EnsurePhysics2DTypesRegistered();
      RegisterBehaviourTypes(engine::TypeRegistry::Global());
      for (const std::string& problem : engine::TypeRegistry::Global().Seal()) ADD_FAILURE() << problem;
      return true;
    }();
    (void)once;
  }

  // Makes `object` the Lua global `name`.
  void Global(const char* name, engine::Object* object) {
    lua_->Push(engine::Value(object));
    lua_setglobal(lua_->L(), name);
  }

  ::testing::AssertionResult Lua(const std::string& code) {
    engine::Debug::Capture capture;
    if (lua_->DoString(code)) return ::testing::AssertionSuccess();
    std::string errors;
    for (const auto& line : capture.lines()) errors += line.message + "\n";
    return ::testing::AssertionFailure() << errors;
  }

  engine::LuaState* lua_ = nullptr;
};

}  // namespace Corvane::test
