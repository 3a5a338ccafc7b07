#pragma once

// A small walkable world for the movement suites: the map root (IsoMap +
// default Grid) with one bulk of unit tiles whose tops lie at y = 0.5, and a
// hero standing one unit up at the centre of cell (0, 0). Frames run on
// game time only (Tick with a fixed step).
//
//   class MyTest : public Velmora::Isometric::test::MovementFixture {};
//   TEST_F(MyTest, Something) {
//     IsometricMovement* hero = MakeHero();
//     hero->EnQueueDirection(InGameDirection::RD);
//     RunUntilIdle(hero);
//   }

#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/math/Vector3.h"
#include "host/movement/InGameDirection.h"
#include "host/movement/IsometricMovement.h"
#include "tests/host/isometric/MapBuilder.h"
#include "tests/support/EmptyWorldTest.h"

namespace Velmora::Isometric::test {

class MovementFixture : public engine::test::EmptyWorldTest, public MapBuilder {
 protected:
  using InGameDirection = Velmora::Util::InGameDirection;

  // 20 frames a second: a default step of 1 unit takes ten ticks of 0.1.
  static constexpr float kDt = 0.05f;
  // How short of the exact target a finished step may stop (the default
  // per-character tolerance: the last remainder under it is not walked).
  static constexpr float kArrivalTolerance = 0.05f;
  static constexpr float kHeroHeight = 1.0f;

  void SetUp() override {
    EmptyWorldTest::SetUp();
    map = MakeMapRoot();
    bulk = MakeBulk(map);
  }

  // Unit tiles at grid cells x0..x1 by z0..z1 (coordinate y 0).
  void Floor(int x0, int x1, int z0, int z1) {
    for (int x = x0; x <= x1; ++x) {
      for (int z = z0; z <= z1; ++z) MakeTile(bulk, {static_cast<float>(x), 0.0f, static_cast<float>(z)});
    }
  }

  // A live hero at `position` carrying movement component M, after its first frame.
  template <class M = IsometricMovement>
  M* MakeHero(const engine::Vector3& position = {0.0f, kHeroHeight, 0.0f}) {
    engine::GameObject* hero = engine::GameObject::Create("Hero");
    hero->transform()->setPosition(position);
    M* movement = hero->AddComponent<M>();
    Frames(1);
    return movement;
  }

  static void Frames(int count, float dt = kDt) {
    for (int i = 0; i < count; ++i) engine::Runtime::Tick(dt);
  }

  // Runs frames until the hero stands still with nothing queued; answers the frames run.
  static int RunUntilIdle(IsometricMovement* hero, int maxFrames = 400) {
    int frames = 0;
    while ((hero->bOnMoving || !hero->DirQ.empty()) && frames < maxFrames) {
      Frames(1);
      ++frames;
    }
    EXPECT_LT(frames, maxFrames) << "the hero never came to rest";
    return frames;
  }

  static engine::Vector3 Position(IsometricMovement* hero) { return hero->transform()->position(); }

  static ::testing::AssertionResult Near(const engine::Vector3& actual, const engine::Vector3& expected,
                                         float tolerance) {
    if ((actual - expected).magnitude() <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                         << ") is not within " << tolerance << " of (" << expected.x << ", "
                                         << expected.y << ", " << expected.z << ")";
  }

  engine::GameObject* map = nullptr;
  IsoTileBulk* bulk = nullptr;
};

}  // namespace Velmora::Isometric::test
