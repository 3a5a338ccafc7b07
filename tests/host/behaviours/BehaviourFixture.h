#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/lua/LuaApi.h"
#include "engine/lua/LuaState.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/host/HostFixture.h"

namespace Corvane::test {

// The host booted in a scene "game" (the host registers the behaviours);
// Lua checks run in the host's runtime.
class BehaviourTest : public LuaHostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(BootLuaHost("game"));
  }

  // Makes `object` the Lua global `name`.
  void Global(const char* name, engine::Object* object) { LuaHostTest::Global(name, engine::Value(object)); }
};

}  // namespace Corvane::test
