/*
 * Runs Lua chunks against the engine's reflected types and checks the results both inside the
 * script and from C++. SetUp registers the physics types, binds the global registry and starts the
 * state, in that order. Run turns a failed chunk into a test failure carrying the log.
 */
#include <memory>

#include "engine/lua/LuaState.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/engine/physics/PhysicsTest.h"

namespace engine::test {
namespace {

// Scripts drive the controller and gravity through the binding.
class PhysicsLuaTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    EnsurePhysicsTypesRegistered();
    state_ = std::make_unique<LuaState>();
    state_->Bind(TypeRegistry::Global());
    ASSERT_TRUE(state_->Start());
  }
  // The Lua state goes first, before the world its scripts worked on is torn down. Gravity is
  // reset because the script changes it.
  void TearDown() override {
    state_.reset();
    Physics::setGravity({0, -9.81f, 0});
    PhysicsTest::TearDown();
  }
  ::testing::AssertionResult Run(std::string_view code) {
    // The capture must be in place before the chunk runs, so that the messages logged during it
    // can be shown on failure.
    Debug::Capture capture;
    if (state_->DoString(code, "=test")) return ::testing::AssertionSuccess();
    std::string log;
    for (const Debug::Line& line : capture.lines()) log += line.message + "\n";
    return ::testing::AssertionFailure() << log;
  }
  std::unique_ptr<LuaState> state_;
};

TEST_F(PhysicsLuaTest, ScriptsMoveAControllerAndReadItsFlags) {
  // The floor's top lies at y = 0, just under the controller's start at 0.1.
  Box("floor", {0, -0.5f, 0}, {20, 1, 20});
  Box("wall", {2.5f, 1, 0}, {1, 2, 4});  // face at x = 2
  EXPECT_TRUE(Run(R"(
    local V3, Flags = Engine.Vector3, Engine.CollisionFlags
    local hero = Engine.GameObject.New("hero")
    hero.transform.position = V3.New(0, 0.1, 0)
    local cc = hero:AddComponent("CharacterController")
    cc.center = V3.New(0, 1, 0)
    cc.stepOffset = 0.4
    assert(cc.slopeLimit == 45 and math.abs(cc.skinWidth - 0.08) < 1e-6 and cc.detectCollisions)
    local flags = cc:Move(V3.New(0, -1, 0))
    assert(flags:ToInt() == Flags.Below:ToInt() and cc.isGrounded, tostring(flags))
    -- Sideways into the wall while standing: two flags at once.
    flags = cc:Move(V3.New(5, 0, 0))
    assert(flags:ToInt() == Flags.Sides:ToInt() + Flags.Below:ToInt(), tostring(flags))
    assert(cc.collisionFlags:ToInt() == 5)
    assert(math.abs(hero.transform.position.x - (2 - 0.5 - 0.08)) < 0.01, hero.transform.position.x)
    local ok = pcall(function() cc.isGrounded = false end)
    assert(not ok, "isGrounded is read-only")
    Engine.Physics.gravity = V3.New(0, -2, 0)
  )"));
  // Reading gravity from C++ shows that the script's assignment reached the engine and not just a
  // Lua table.
  EXPECT_EQ(Physics::gravity(), Vector3(0, -2, 0));
}

}  // namespace
}  // namespace engine::test
