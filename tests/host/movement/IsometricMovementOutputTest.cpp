#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorControllerParameterType.h"
#include "engine/core/GameObject.h"
#include "host/isometric/map/IsoMap.h"
#include "host/isometric/sorting/IsometricSortingOrder.h"
#include "host/isometric/sorting/IsometricSortingOrderUtility.h"
#include "host/movement/IsometricMovement.h"
#include "tests/host/movement/MovementFixture.h"

namespace Velmora::Isometric::test {
namespace {

using engine::AnimatorControllerParameterType;
using engine::Vector3;
using D = Velmora::Util::InGameDirection;

// A hero whose animator sits on the child "Body" (with its "model" child),
// its controller carrying the moving and direction parameters.
class IsometricMovementOutputTest : public MovementFixture {
 protected:
  void SetUp() override {
    MovementFixture::SetUp();
    Floor(-2, 2, -2, 2);
    controller = engine::MakeRef<engine::AnimatorController>();
    controller->AddParameter("OnMoving", AnimatorControllerParameterType::Bool);
    controller->AddParameter("X-Dir", AnimatorControllerParameterType::Float);
    controller->AddParameter("Z-Dir", AnimatorControllerParameterType::Float);
  }

  IsometricMovement* MakeAnimatedHero(bool useParameters, bool flip) {
    engine::GameObject* hero = engine::GameObject::Create("Hero");
    hero->transform()->setPosition({0, kHeroHeight, 0});
    body = engine::GameObject::Create("Body");
    body->transform()->SetParent(hero->transform(), false);
    engine::GameObject* model = engine::GameObject::Create("model");
    model->transform()->SetParent(body->transform(), false);
    animator = body->AddComponent<engine::Animator>();
    animator->setRuntimeAnimatorController(controller.get());
    auto* movement = hero->AddComponent<IsometricMovement>();
    movement->bUseParameterForAnimator = useParameters;
    movement->bUseXAxisFlipAnimation = flip;
    Frames(1);
    return movement;
  }

  engine::Ref<engine::AnimatorController> controller;
  engine::GameObject* body = nullptr;
  engine::Animator* animator = nullptr;
};

TEST_F(IsometricMovementOutputTest, FirstFrameFindsTheAnimatorBelowAndItsModel) {
  IsometricMovement* hero = MakeAnimatedHero(true, false);
  EXPECT_EQ(hero->animator.get(), animator);
  ASSERT_NE(hero->mModle.get(), nullptr);
  EXPECT_EQ(hero->mModle->gameObject()->name(), "model");
}

// Moving writes OnMoving and the direction; stopping writes only OnMoving,
// so the idle pose keeps facing the last direction.
TEST_F(IsometricMovementOutputTest, MovingAndArrivingWriteTheParameters) {
  struct Case {
    D command;
    float xDir;
    float zDir;
  };
  // Snapped steps end on cell centres: Top walks the whole diagonal (-1, 1).
  const std::vector<Case> cases = {{D::RD, 1, 0}, {D::LD, 0, -1}, {D::Top, -1, 1}};
  IsometricMovement* hero = MakeAnimatedHero(true, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.command));
    hero->EnQueueDirection(c.command);
    Frames(1);
    EXPECT_TRUE(animator->GetBool("OnMoving"));
    EXPECT_NEAR(animator->GetFloat("X-Dir"), c.xDir, 1e-4f);
    EXPECT_NEAR(animator->GetFloat("Z-Dir"), c.zDir, 1e-4f);
    RunUntilIdle(hero);
    EXPECT_FALSE(animator->GetBool("OnMoving"));
    EXPECT_NEAR(animator->GetFloat("X-Dir"), c.xDir, 1e-4f);
  }
}

TEST_F(IsometricMovementOutputTest, ParametersStayUntouchedUnlessAskedFor) {
  IsometricMovement* hero = MakeAnimatedHero(false, false);
  hero->EnQueueDirection(D::RD);
  Frames(2);
  EXPECT_FALSE(animator->GetBool("OnMoving"));
  EXPECT_EQ(animator->GetFloat("X-Dir"), 0.0f);
}

// The animator object is mirrored to face the x of the movement; a movement
// without x keeps the facing.
TEST_F(IsometricMovementOutputTest, FlippingMirrorsTheAnimatorObjectTowardsTheMovement) {
  struct Case {
    D command;
    float scaleX;
  };
  // RT first, from the exact centre: its movement has no x at all.
  const std::vector<Case> cases = {{D::RT, 1}, {D::LT, -1}, {D::Left, -1}, {D::RD, 1}, {D::Top, -1}};
  IsometricMovement* hero = MakeAnimatedHero(false, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.command));
    hero->EnQueueDirection(c.command);
    RunUntilIdle(hero);
    EXPECT_EQ(body->transform()->localScale().x, c.scaleX);
  }
}

TEST_F(IsometricMovementOutputTest, RotateToTurnsTheModelsForward) {
  IsometricMovement* hero = MakeAnimatedHero(true, false);
  hero->RotateTo(90.0f);  // forward (0, 0, 1) turned a quarter about up
  EXPECT_TRUE(animator->GetBool("OnMoving"));
  EXPECT_NEAR(animator->GetFloat("X-Dir"), 1.0f, 1e-5f);
  EXPECT_NEAR(animator->GetFloat("Z-Dir"), 0.0f, 1e-5f);
}

TEST_F(IsometricMovementOutputTest, WithoutAnAnimatorNothingIsWritten) {
  IsometricMovement* hero = MakeHero();
  hero->bUseParameterForAnimator = true;
  hero->bUseXAxisFlipAnimation = true;
  EXPECT_EQ(hero->animator.get(), nullptr);
  EXPECT_EQ(hero->mModle.get(), nullptr);
  hero->RotateTo(90.0f);
  hero->EnQueueDirection(D::LT);
  RunUntilIdle(hero);
  EXPECT_TRUE(Near(Position(hero), {-1, kHeroHeight, 0}, kArrivalTolerance));
}

// ---- the sorting addend

// A mover that stands lifted: its addend is a fixed number of orders.
class LiftedMovement : public IsometricMovement {
  ENGINE_OBJECT(LiftedMovement, IsometricMovement)

 public:
  int SortingOrder_Adjustment() override { return 42; }
};

class SortingAddendTest : public MovementFixture {
 protected:
  template <class M>
  M* MakeSortedHero() {
    engine::GameObject* hero = engine::GameObject::Create("Hero");
    hero->transform()->setPosition({0, kHeroHeight, 0});
    hero->AddComponent<IsometricSortingOrder>();
    M* movement = hero->AddComponent<M>();
    Frames(1);
    return movement;
  }
};

TEST_F(SortingAddendTest, AMoveHandsTheAddendToTheSortingComponent) {
  Floor(-1, 1, -1, 1);
  LiftedMovement* hero = MakeSortedHero<LiftedMovement>();
  IsometricSortingOrder* so = hero->sortingOrder();
  ASSERT_NE(so, nullptr);
  hero->EnQueueDirection(D::RD);
  Frames(1);
  EXPECT_EQ(so->iExternAdd(), 42);
  // The sort after the frame's updates already counts it.
  EXPECT_EQ(so->iLastSortingOrder, IsometricSortingOrderUtility::IsometricSortingOrder(hero->transform()) + 42);
}

TEST_F(SortingAddendTest, APlainMoverResetsAStaleAddendWhenItMoves) {
  Floor(-1, 1, -1, 1);
  IsometricMovement* hero = MakeSortedHero<IsometricMovement>();
  hero->sortingOrder()->set_iExternAdd(7);
  hero->transform()->setHasChanged(false);  // the transform's mark, as its users clear it
  Frames(2);  // standing still: left alone
  EXPECT_EQ(hero->sortingOrder()->iExternAdd(), 7);
  hero->EnQueueDirection(D::RD);
  Frames(1);
  EXPECT_EQ(hero->sortingOrder()->iExternAdd(), 0);
}

TEST_F(SortingAddendTest, NormalSortingModeLeavesTheAddendAlone) {
  Floor(-1, 1, -1, 1);
  IsoMap::Map()->bUseIsometricSorting = false;
  LiftedMovement* hero = MakeSortedHero<LiftedMovement>();
  hero->EnQueueDirection(D::RD);
  Frames(3);
  ASSERT_TRUE(hero->bOnMoving);
  EXPECT_EQ(hero->sortingOrder()->iExternAdd(), 0);
}

// The sorting kit finds movers by their class: a moving character counts as
// standing on the ground when the map offsets standing objects.
TEST_F(SortingAddendTest, AMoverAndWhatHangsBelowItStandOnTheGround) {
  IsoMap::Map()->bUseGroundObjectOffset = true;
  IsometricMovement* hero = MakeSortedHero<IsometricMovement>();
  engine::GameObject* hat = engine::GameObject::Create("Hat");
  hat->transform()->SetParent(hero->transform(), false);
  auto* hatOrder = hat->AddComponent<IsometricSortingOrder>();
  engine::GameObject* crate = engine::GameObject::Create("Crate");
  auto* crateOrder = crate->AddComponent<IsometricSortingOrder>();
  EXPECT_TRUE(hero->sortingOrder()->IsOnGroundObject());
  EXPECT_TRUE(hatOrder->IsOnGroundObject());
  EXPECT_FALSE(crateOrder->IsOnGroundObject());
}

}  // namespace
}  // namespace Velmora::Isometric::test
