#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Debug.h"
#include "engine/lua/LuaState.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/reflect/Callback.h"

namespace engine::luatest {

enum class Mode { Idle = 0, Run = 1, Jump = 2 };

class Widget : public Object {
  ENGINE_OBJECT(Widget, Object)

 public:
  int baseValue = 7;
  int BaseMethod() const { return 11; }
  std::string Who() const { return "widget"; }
};

class Gadget : public Widget {
  ENGINE_OBJECT(Gadget, Widget)

 public:
  Gadget() = default;
  explicit Gadget(std::string_view label) : label(label) {}

  static inline int made = 0;
  static inline int counter = 0;

  std::string label;
  float speed = 1.0f;
  Mode mode = Mode::Idle;
  Vector3 position;
  Callback<void(int, std::string_view)> onEvent;

  int id() const { return 42; }
  std::string Who() const { return "gadget"; }
  void Fire(int n, std::string_view text) { onEvent(n, text); }
  void Fail() { throw std::runtime_error("gadget jammed"); }
  int Add(int a) { return a + 1; }
};

// Map-typed members for the map conversions.
class Ledger : public Object {
  ENGINE_OBJECT(Ledger, Object)

 public:
  std::map<std::string, int> counts;
  std::unordered_map<std::string, std::vector<std::uint8_t>> scripts;
  std::map<int, Ref<Gadget>> slots;
  std::map<std::string, std::vector<int>> rows;
  std::shared_ptr<std::unordered_map<std::string, int>> maybe;
};

// An operation the test finishes by hand.
class ManualOperation : public AsyncOperation {
  ENGINE_OBJECT(ManualOperation, AsyncOperation)

 public:
  void Finish() { Complete(); }
};

// Registers the fixture classes (module "Test.Kit" and the top module) once.
void RegisterTestTypes();

// A state with the registry bound and the startup scripts run.
std::unique_ptr<LuaState> MakeState();

// Runs `code`; on failure the test fails with the logged error.
::testing::AssertionResult RunLua(LuaState& state, std::string_view code);

}  // namespace engine::luatest
