#pragma once

#include <string>

#include "engine/io/Prefs.h"
#include "engine/lua/LuaApi.h"
#include "engine/lua/LuaState.h"
#include "engine/reflect/TypeRegistry.h"
#include "host/binding/HostBindings.h"
#include "host/luaservices/FileUtilsForLua.h"
#include "host/luaservices/KaLuaHelp.h"
#include "host/luaservices/UtilityServiceTypes.h"
#include "host/luaservices/kaLogger.h"
#include "host/util/CoreUtilsTypes.h"
#include "host/util/CryptUtils.h"
#include "tests/host/HostFixture.h"

namespace Corvane::test {

// Boots the host with the utility services registered and runs Lua in it.
class UtilLua : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    engine::TypeRegistry& registry = engine::TypeRegistry::Global();
    RegisterHostTypes(registry);
    // Once per process, unless the host registers them itself.
    if (registry.FindClass(FileUtilsForLua::StaticTypeId()) == nullptr) RegisterUtilityServiceTypes(registry);
    if (registry.FindClass(Core::Utils::CryptUtils::StaticTypeId()) == nullptr)
      Core::Utils::RegisterCoreUtilsTypes(registry);
    registry.Seal();
    ASSERT_TRUE(engine::Prefs::Open(root_ / "persistent" / ""));
    FileUtilsForLua::Reset();
    KaLuaHelp::Reset();
    kaLogger::Reset();
    WriteScript("mainEx.lua", "function Main(scene) end");
    BootScene("update");
    engine::Runtime::Tick(0.1f);
    ASSERT_NE(Host(), nullptr);
    lua_ = Host()->getLuaState();
  }

  void TearDown() override {
    KaLuaHelp::Reset();
    engine::Prefs::Close();
    HostTest::TearDown();
  }

  ::testing::AssertionResult Lua(const std::string& code) {
    engine::Debug::Capture capture;
    if (lua_->DoString(code)) return ::testing::AssertionSuccess();
    std::string errors;
    for (const auto& line : capture.lines()) errors += line.message + "\n";
    return ::testing::AssertionFailure() << errors;
  }

  void SetGlobal(const char* name, const std::string& value) {
    lua_->Push(engine::Value(value));
    lua_setglobal(lua_->L(), name);
  }

  engine::LuaState* lua_ = nullptr;
};

}  // namespace Corvane::test
