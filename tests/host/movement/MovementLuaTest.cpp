/*
 * Drives the movement component from Lua to check that its registered fields, properties, statics
 * and methods behave there as they do in C++. SetUp boots the host, lays a floor of five by five
 * tiles, lets a hero live through its first frame and publishes it as the Lua global hero. The
 * tests then alternate between Lua chunks, which give commands and read state, and C++ calls that
 * advance game time by fixed ticks. Both sides work on the same component, so what one writes the
 * other can check.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/CharacterController.h"
#include "engine/reflect/Value.h"
#include "host/movement/IsometricCharacterController.h"
#include "host/movement/IsometricMovement.h"
#include "host/navigation/SimplePathfinder.h"
#include "tests/host/HostFixture.h"
#include "tests/host/isometric/MapBuilder.h"

namespace Velmora::Isometric::test {
namespace {

// The host booted with its real Lua runtime; a small floor and a hero built
// here are handed to the scripts, which drive the registered members.
class MovementLua : public Corvane::test::LuaHostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // A fatal failure inside the boot only leaves the boot function; this check makes SetUp stop
    // too, before anything is built on a half-started host.
    ASSERT_NO_FATAL_FAILURE(BootLuaHost());
    IsoTileBulk* bulk = MapBuilder::MakeBulk(MapBuilder::MakeMapRoot());
    for (int x = -2; x <= 2; ++x) {
      for (int z = -2; z <= 2; ++z) MapBuilder::MakeTile(bulk, {static_cast<float>(x), 0, static_cast<float>(z)});
    }
    engine::GameObject* object = engine::GameObject::Create("Hero");
    object->transform()->setPosition({0, 1, 0});
    hero = object->AddComponent<IsometricMovement>();
    // The first frame fills in values such as CollisionLayerMask, which the scripts assert
    // straight away.
    Frames(1);
    Global("hero", engine::Value(hero));
  }

  static void Frames(int count) {
    for (int i = 0; i < count; ++i) engine::Runtime::Tick(0.05f);
  }

  // Not owned here: it belongs to the object made in SetUp. One test destroys that object and must
  // not follow the pointer afterwards.
  IsometricMovement* hero = nullptr;
};

TEST_F(MovementLua, ScriptsCommandTheHeroAndReadItsState) {
  ASSERT_TRUE(Lua(R"(
    local D = Velmora.Util.InGameDirection
    local V = Engine.Vector3
    assert(hero.fSpeed == 2 and hero.bSnapToGroundGrid and hero.bJumpWithMove)
    assert(hero.CollisionLayerMask == 1, "the Default layer after the first frame")
    assert(hero.bContinuousMovement == false)
    hero.fSpeed = 4
    assert(hero:EnQueueDirection(D.RD) and hero:EnQueueDirection(D.RT))
    assert(not hero:EnQueueDirection(D.LD), "the third command finds the queue full")
    assert(#hero.DirQ == 2 and hero.DirQ[1] == D.RD)
  )"));
  // One tick takes RD off the queue and starts it, leaving RT waiting. At fSpeed 4 a tick covers 4
  // * 0.05 = 0.2, the fTickSpeed asserted next.
  Frames(1);
  ASSERT_TRUE(Lua(R"(
    local D = Velmora.Util.InGameDirection
    assert(hero:bMovingDirection(D.RD), "the first step is under way")
    assert(math.abs(hero.fTickSpeed - 0.2) < 1e-6)
    assert(hero.currentInGameDirection == D.RD and hero._currentInGameDirection == D.RD)
    assert(hero:EnQueueDirection(D.Dash))
  )"));
  // Both conditions matter, since the hero can be at rest between steps with RT still queued. The
  // cap of 40 frames lets a stuck hero fail on its position instead of hanging the run.
  for (int i = 0; i < 40 && (hero->bOnMoving || !hero->DirQ.empty()); ++i) Frames(1);
  EXPECT_NEAR(hero->transform()->position().x, 2.0f, 0.05f);  // one step, extended by the dash
  EXPECT_NEAR(hero->transform()->position().z, 1.0f, 0.05f);  // then the queued RT
}

TEST_F(MovementLua, StaticsVectorsAndSeveralResults) {
  // HorizontalVector has two forms under one name: a direction picks the static one, a vector the
  // instance one. There (-3, 0, 1) converts to LT, as x is the longer axis, and gives (-1, 0, 0).
  // GetTDFromPath hands its two output vectors back as extra results after the bool, so the
  // vectors passed in are mere placeholders; corner (0.9, 1, 0.1) snaps to (1, 1, 0).
  EXPECT_TRUE(Lua(R"(
    local D = Velmora.Util.InGameDirection
    local M = Velmora.Isometric.IsometricMovement
    local V = Engine.Vector3
    assert(M.convert_8Dir(V.New(1, 0, 1)) == D.Right)
    assert(M.convert_8Dir(V.New(0, 0, 0)) == D.None)
    assert(M.convert_4Dir(V.New(0, 0, 0)) == D.LT)
    assert(M.IsOppositSide(D.Right, D.Left))
    assert(M.AngleOfForward(D.LD) == 180)
    local step = M.HorizontalVector(D.Right)
    assert(math.abs(step.x - 0.99985) < 1e-4 and step.y == 0, "static form")
    local axis = hero:HorizontalVector(V.New(-3, 0, 1))
    assert(axis.x == -1 and axis.z == 0, "instance form goes through Convert")
    local snapped = M.SnapPosition(V.New(2.5, 0.4, -1.6), true)
    assert(snapped.x == 2 and snapped.y == 0 and snapped.z == -2)

    local start = V.New(0, 1, 0)
    local ok, translate, destination =
        hero:GetTDFromPath(start, {start, V.New(0.9, 1, 0.1)}, V.New(0, 0, 0), V.New(0, 0, 0))
    assert(ok == true, "a free step")
    assert(translate.x == 1 and translate.z == 0)
    assert(destination.x == 1 and destination.y == 1 and destination.z == 0)

    assert(hero:Grounding(start, 1) == true)
    assert(hero:Grounding(V.New(9, 1, 9), 1) == false)
    assert(hero:SortingOrder_Adjustment() == 0)
    assert(hero.sortingOrder == nil)
    assert(hero.cTransform.position.y == 1, "its own transform")
    assert(hero.isOnGround == true and hero.isOnJumping == false)
  )"));
}

TEST_F(MovementLua, JumpAndReadOnlyProperties) {
  ASSERT_TRUE(Lua(R"(
    hero:Jump()
    assert(hero.isOnJumping and hero.fTotalJumpingDuration == 1)
  )"));
  // Ten ticks of 0.05 bring the jump to the middle of its one-second duration, so jumpReset below
  // interrupts it in the air.
  Frames(10);  // half a second
  // Each pcall turns an expected script error into a value, so that one chunk can check several.
  // The plain-text flag of find keeps the dots in the type name from acting as pattern characters.
  EXPECT_TRUE(Lua(R"(
    assert(math.abs(hero.fJumpingHeight - 0.5) < 1e-4, tostring(hero.fJumpingHeight))
    assert(math.abs(hero.vJumpOffset.y - 0.5) < 1e-4)
    hero:jumpReset()
    assert(not hero.isOnJumping and hero.vJumpOffset.y == 0)
    local ok, err = pcall(function() hero.isOnJumping = true end)
    assert(not ok and tostring(err):find("isOnJumping", 1, true), tostring(err))
    ok, err = pcall(function() hero.fTickSpeed = 3 end)
    assert(not ok, "fTickSpeed is read-only")
    ok, err = pcall(hero.EnQueueDirection, hero, "RD")
    assert(not ok and tostring(err):find(
        "invalid arguments to method: Velmora.Isometric.IsometricMovement.EnQueueDirection", 1, true), tostring(err))
  )"));
}

TEST_F(MovementLua, ADestroyedHeroAnswersAsNil) {
  // Takes effect at once, without a frame in between. The Lua global still refers to the hero, so
  // the script tests a stale reference and not a missing global.
  engine::Object::DestroyImmediate(hero->gameObject());
  EXPECT_TRUE(Lua(R"(
    local ok, err = pcall(function() return hero.CollisionLayerMask end)
    assert(not ok and tostring(err):find("attempt to index CollisionLayerMask on a nil value", 1, true), tostring(err))
  )"));
}

// The capsule mover answers through the members it inherits: the base
// class's registrations reach its overrides.
TEST_F(MovementLua, CharacterControllerFieldsAndOverrides) {
  engine::GameObject* object = engine::GameObject::Create("Walker");
  object->transform()->setPosition({1, 3, 1});
  auto* capsule = object->AddComponent<engine::CharacterController>();
  capsule->setHeight(1.0f);
  capsule->setRadius(0.25f);
  object->AddComponent<Velmora::Util::SimplePathfinder>();
  // The capsule and the pathfinder are already on the object, so the first frame can find them.
  auto* walker = object->AddComponent<IsometricCharacterController>();
  walker->bUseCustomColliderSize = true;
  Frames(1);
  Global("walker", engine::Value(walker));
  // CCSize holds width and height: twice the radius of 0.25 gives 0.5, beside the height of 1. The
  // last line assigns a whole new Vector2, and the C++ check below shows that it reached the
  // field.
  ASSERT_TRUE(Lua(R"(
    assert(walker.CC ~= nil, "the capsule found on the first frame")
    assert(walker.cCollider:GetInstanceID() == walker.CC:GetInstanceID(), "the capsule is its collider")
    assert(walker.pathFinder ~= nil and walker.pathFinderActive == false)
    assert(walker.isOnGround == false, "in the air: the capsule's grounded state")
    assert(walker.CCSize.x == 0.5 and walker.CCSize.y == 1)
    assert(walker.fSpeed == 2 and walker.bUseCustomColliderSize == true)
    walker.CCSize = Engine.Vector2.New(0.25, 2)
  )"));
  EXPECT_FLOAT_EQ(walker->CCSize.y, 2.0f);
  // One second of game time for the fall from y = 3 to the floor.
  Frames(20);
  EXPECT_TRUE(Lua("assert(walker.isOnGround == true, 'landed on the floor')"));
}

}  // namespace
}  // namespace Velmora::Isometric::test
