/*
 * Loads a small scene from JSON and plays a Lua script against it, checking the loaded fields
 * first and then where a dash, a jump and a queued turn leave the hero. SetUp boots the host
 * before loading the scene, then finds the hero by name and runs one frame. The script is split
 * into chunks with ticks between them, because the dash has to meet a step already under way.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/reflect/DocumentLoader.h"
#include "engine/reflect/TypeRegistry.h"
#include "host/movement/IsometricMovement.h"
#include "tests/host/HostFixture.h"

namespace Velmora::Isometric::test {
namespace {

using D = Velmora::Util::InGameDirection;

// The worked example of docs/movement.md: its scene and its script, run as written.
constexpr const char* kScene = R"({"objects": [
  {"name": "Map", "components": [{"type": "IsoMap"}, {"type": "Grid"}],
   "children": [{"name": "Floor", "components": [{"type": "IsoTileBulk"}, {"type": "GridCoordinates"}],
                 "children": [{"name": "Ground",
                               "components": [{"type": "BoxCollider", "fields": {"size": [5, 1, 5]}}]}]}]},
  {"name": "Hero", "transform": {"localPosition": [0, 1, 0]},
   "components": [
     {"type": "IsometricSortingOrder"},
     {"type": "IsometricMovement", "fields": {
       "fSpeed": 3, "iMaxQSize": 1, "fJumpingHeightMultiplier": 0.5,
       "JumpCurve": {"fields": {"keys": [[0, 0, 4, 4], [0.5, 1, 0, 0], [1, 0, -4, -4]]}}}}]}
]})";

class MovementScene : public Corvane::test::LuaHostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(BootLuaHost());
    engine::DocumentLoader loader(engine::TypeRegistry::Global());
    std::string error;
    ASSERT_TRUE(loader.LoadScene("example", kScene, engine::SceneManager::GetActiveScene(), &error)) << error;
    engine::GameObject* object = engine::GameObject::Find("Hero");
    ASSERT_NE(object, nullptr);
    hero = object->GetComponent<IsometricMovement>();
    ASSERT_NE(hero, nullptr);
    Frames(1);
  }

  static void Frames(int count) {
    for (int i = 0; i < count; ++i) engine::Runtime::Tick(0.05f);
  }

  IsometricMovement* hero = nullptr;
};

TEST_F(MovementScene, TheSceneSetsTheFields) {
  EXPECT_FLOAT_EQ(hero->fSpeed, 3.0f);
  EXPECT_EQ(hero->iMaxQSize, 1);
  EXPECT_FLOAT_EQ(hero->fJumpingHeightMultiplier, 0.5f);
  // Not set by the scene: the first frame derives it from JumpCurve, whose last key lies at time
  // 1.
  EXPECT_FLOAT_EQ(hero->fJumpCurveDuration, 1.0f);
  EXPECT_NE(hero->sortingOrder(), nullptr);
  EXPECT_TRUE(hero->bSnapToGroundGrid);  // untouched fields keep their defaults
}

TEST_F(MovementScene, TheWorkedExampleEndsTwoCellsOnFacingLeft) {
  // D and hero are globals on purpose, as is busy further down: later chunks use them, and a local
  // would end with its chunk.
  ASSERT_TRUE(Lua(R"(
    D = Velmora.Util.InGameDirection
    hero = Engine.GameObject.Find("Hero"):GetComponent("IsometricMovement")
    hero:EnQueueDirection(D.RD)
  )"));
  // Three ticks of 3 * 0.05 = 0.15 put the hero 0.45 into the step, so the dash can still extend
  // it from one cell to two.
  Frames(3);
  ASSERT_TRUE(hero->bOnMoving);
  // The dash acts on the current step and takes no queue slot. The turn then fills the queue of
  // one, so RT is refused and busy becomes true.
  ASSERT_TRUE(Lua(R"(
    hero:EnQueueDirection(D.Dash)
    hero:EnQueueDirection(D.Left_Rotate)
    busy = not hero:EnQueueDirection(D.RT)
    hero:Jump()
  )"));
  EXPECT_TRUE(hero->bDashing);
  float highest = 0.0f;
  // Two seconds of ticks outlast the one-second jump as well as the step and the turn. The curve
  // peaks at 1, which the multiplier of 0.5 makes a height of 0.5; sampling once a frame is why
  // the check on it has some tolerance.
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    highest = std::max(highest, hero->transform()->position().y - 1.0f);
  }
  EXPECT_TRUE(Lua("assert(busy, 'the queue of one held the turn')"));
  const engine::Vector3 end = hero->transform()->position();
  EXPECT_NEAR(end.x, 2.0f, 0.05f);
  EXPECT_NEAR(end.y, 1.0f, 1e-4f);  // landed where it took off
  EXPECT_NEAR(end.z, 0.0f, 0.05f);
  EXPECT_NEAR(highest, 0.5f, 0.02f);
  EXPECT_EQ(hero->LastDirection, D::Left);

  // The floor ends half a unit further on: no step off it.
  hero->EnQueueDirection(D::RD);
  Frames(10);
  // Compared with end.x and not with 2, since a finished step may stop slightly short of its
  // target.
  EXPECT_NEAR(hero->transform()->position().x, end.x, 1e-6f);
}

}  // namespace
}  // namespace Velmora::Isometric::test
