/*
 * Prepares a host in which Lua scripts can use the utility services: preferences are opened and
 * service state is cleared before Lua boots, and teardown clears and closes again before the host
 * goes down.
 */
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
class UtilLua : public LuaHostTest {
 protected:
  void SetUp() override {
    // Calls HostTest instead of the direct base LuaHostTest, and boots Lua itself as the last
    // step, once preferences are open and the services are reset.
    HostTest::SetUp();
    ASSERT_TRUE(engine::Prefs::Open(root_ / "persistent" / ""));
    FileUtilsForLua::Reset();
    KaLuaHelp::Reset();
    kaLogger::Reset();
    ASSERT_NO_FATAL_FAILURE(BootLuaHost());
  }

  void TearDown() override {
    KaLuaHelp::Reset();
    engine::Prefs::Close();
    HostTest::TearDown();
  }

  void SetGlobal(const char* name, const std::string& value) { Global(name, engine::Value(value)); }
};

}  // namespace Corvane::test
