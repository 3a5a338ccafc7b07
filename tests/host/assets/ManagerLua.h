/*
 * Runs Lua test code against the reflected C++ classes. StartLua creates and binds the state and
 * defines the globals; Lua and Joined then work on that same state until StopLua drops it. Both
 * use the state without a null check, so StartLua has to come first.
 */
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Debug.h"
#include "engine/lua/LuaState.h"
#include "engine/reflect/TypeRegistry.h"

namespace assetstest {

// A Lua state over the registry where `M` is the manager singleton and
// `Joined(name)` reads a global list back as comma-separated text.
class ManagerLua {
 public:
  ::testing::AssertionResult StartLua() {
    lua_ = std::make_unique<engine::LuaState>();
    lua_->Bind(engine::TypeRegistry::Global());
    if (!lua_->Start()) return ::testing::AssertionFailure() << "no Lua";
    return Lua(R"(
      M = VeViruzirudo.MonoSingleton_VeViruzirudo_AddressablesManager.Instance
      function Joined(name) local t = {} for i, v in ipairs(_G[name]) do t[i] = tostring(v) end
        return table.concat(t, ",") end
    )");
  }
  void StopLua() { lua_.reset(); }

  ::testing::AssertionResult Lua(std::string_view code) {
    // Opened before the chunk runs: DoString answers only true or false, so the failure text comes
    // from the captured lines.
    engine::Debug::Capture capture;
    if (lua_->DoString(code, "=test")) return ::testing::AssertionSuccess();
    std::string log;
    for (const engine::Debug::Line& line : capture.lines()) log += line.message + "\n";
    return ::testing::AssertionFailure() << log;
  }
  std::string Joined(const char* table) {
    std::vector<engine::Value> out;
    // A failed call marks the test but does not stop it, hence the fallback text below.
    EXPECT_TRUE(lua_->GetFunction("Joined").PCall(std::array{engine::Value(table)}, &out));
    const std::string* text = out.empty() ? nullptr : out.front().Get<std::string>();
    return text != nullptr ? *text : std::string("(no text)");
  }

 private:
  std::unique_ptr<engine::LuaState> lua_;
};

}  // namespace assetstest
