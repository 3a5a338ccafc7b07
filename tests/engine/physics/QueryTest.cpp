/*
 * Places a few colliders at known positions and checks what rays, sweeps and overlaps report about
 * them. Most expected distances follow from face positions: a box made without a size is a unit
 * cube, so its faces lie 0.5 from its centre. Later tests move, scale, re-parent, disable or
 * destroy colliders and query at once, without a tick between, so the queries themselves must
 * bring the world up to date. Expected names are listed in alphabetical order, not in order of
 * distance.
 */
#include <cmath>

#include "tests/engine/physics/PhysicsTest.h"

namespace engine::test {
namespace {

class QueryTest : public PhysicsTest {};

TEST_F(QueryTest, RaycastAnswersNearestAndRaycastAllAnswersEveryHit) {
  Box("far", {0, 0, 10});
  Box("near", {0, 0, 4});
  Box("aside", {5, 0, 4});

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->gameObject()->name(), "near");
  EXPECT_NEAR(hit.distance, 3.5f, 1e-4f);
  EXPECT_NEAR(hit.point.z, 3.5f, 1e-4f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
  EXPECT_EQ(hit.transform(), hit.collider->transform());

  // The direction has length 2 here, and both boxes are still found.
  EXPECT_EQ(NamesOf(Physics::RaycastAll({0, 0, 0}, {0, 0, 2})), (Names{"far", "near"}));
  // The near face is 3.5 away, so a limit of 3.4 falls short and 3.6 reaches it.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 3.4f));
  EXPECT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), 3.6f));

  RaycastHit one[1];
  // Two boxes lie on the ray but the array holds one, so the count stops at the array's size.
  // Which of the two is stored is left open.
  EXPECT_EQ(Physics::RaycastNonAlloc({0, 0, 0}, {0, 0, 1}, one), 1);
  EXPECT_NE(one[0].collider, nullptr);
}

TEST_F(QueryTest, RayStartingInsideAColliderDoesNotHitIt) {
  Box("inside", {0, 0, 0}, {2, 2, 2});
  Box("ahead", {0, 0, 5});
  EXPECT_EQ(NamesOf(Physics::RaycastAll({0, 0, 0}, {0, 0, 1})), (Names{"ahead"}));
}

TEST_F(QueryTest, LayerMaskSelectsColliderLayers) {
  Box("default", {0, 0, 3});
  // The last argument is the layer, which the mask 1 << 4 selects below.
  Box("water", {0, 0, 6}, Vector3::one(), 4);
  const struct {
    int mask;
    Names expected;
  } cases[] = {
      {Physics::kAllLayers, {"default", "water"}},
      {1 << 0, {"default"}},
      {1 << 4, {"water"}},
      {1 << 5, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(NamesOf(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100, c.mask)), c.expected);
    // The query box spans z from 2.5 to 6.5 and so touches both boxes, leaving the mask alone to
    // decide.
    EXPECT_EQ(NamesOf(Physics::OverlapBox({0, 0, 4.5f}, {1, 1, 2}, Quaternion::identity(), c.mask)), c.expected);
  }
}

TEST_F(QueryTest, TriggerRuleDecidesWhetherTriggersAreHit) {
  Box("solid", {0, 0, 3});
  Box("trigger", {0, 0, 6})->setIsTrigger(true);
  using Q = QueryTriggerInteraction;
  // The global switch matters only under UseGlobal; Ignore and Collide give the same answer for
  // either setting.
  const struct {
    bool global;
    Q rule;
    Names expected;
  } cases[] = {
      {true, Q::UseGlobal, {"solid", "trigger"}}, {false, Q::UseGlobal, {"solid"}},
      {true, Q::Ignore, {"solid"}},               {false, Q::Ignore, {"solid"}},
      {true, Q::Collide, {"solid", "trigger"}},   {false, Q::Collide, {"solid", "trigger"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.rule) * 2 + c.global);
    Physics::setQueriesHitTriggers(c.global);
    EXPECT_EQ(NamesOf(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100, -1, c.rule)), c.expected);
    EXPECT_EQ(NamesOf(Physics::BoxCastAll({0, 0, 0}, {0.2f, 0.2f, 0.2f}, {0, 0, 1}, Quaternion::identity(), 100, -1,
                                         c.rule)),
              c.expected);
    // The sphere reaches from z = 2.5 to 6.5, past the facing sides of both boxes at 3.5 and 5.5.
    EXPECT_EQ(NamesOf(Physics::OverlapSphere({0, 0, 4.5f}, 2.0f, -1, c.rule)), c.expected);
  }
}

TEST_F(QueryTest, BoxSweepRespectsOrientation) {
  // A thin plank swept along x passes below a box unless turned upright.
  Box("target", {5, 2, 0});
  const Vector3 plank{0.2f, 1.5f, 0.2f};  // half extents
  RaycastHit hit;
  EXPECT_TRUE(Physics::BoxCast({0, 0, 0}, plank, {1, 0, 0}, hit));
  // The target's near face is at x = 4.5 and the plank reaches 0.2 ahead of its centre, which
  // leaves 4.3. The plank's top and the target's bottom are both at y = 1.5, so the two only just
  // meet.
  EXPECT_NEAR(hit.distance, 4.3f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);

  const Quaternion flat = Quaternion::Euler(0, 0, 90);  // the long side now lies along x
  // Lying flat, the plank reaches up to y = 0.2 only and passes under the target.
  EXPECT_FALSE(Physics::BoxCast({0, 0, 0}, plank, {1, 0, 0}, hit, flat));
  // Laid flat it reaches the box 1.3 earlier.
  EXPECT_TRUE(Physics::BoxCast({0, 2, 0}, plank, {1, 0, 0}, hit, flat));
  // The long half extent now points ahead: 4.5 - 1.5 = 3.0.
  EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
}

TEST_F(QueryTest, SweepStartingInsideReportsDistanceZero) {
  Box("start", {0, 0, 0});
  Box("ahead", {0, 0, 5});
  // Both query paths must follow the same convention for a sweep that starts in contact.
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast);
    Physics::setFastBoxQueries(fast);
    const std::vector<RaycastHit> hits = Physics::BoxCastAll({0, 0, 0}, {0.2f, 0.2f, 0.2f}, {0, 0, 1});
    ASSERT_EQ(NamesOf(hits), (Names{"ahead", "start"}));
    for (const RaycastHit& hit : hits) {
      if (hit.collider->gameObject()->name() != "start") {
        // The face at 4.5 less the half extent of 0.2.
        EXPECT_NEAR(hit.distance, 4.3f, 1e-3f);
        continue;
      }
      // With no travel there is no real contact to report, so the point is zero and the normal is
      // the reversed sweep direction.
      EXPECT_EQ(hit.distance, 0.0f);
      EXPECT_EQ(hit.point, Vector3::zero());
      EXPECT_NEAR(hit.normal.z, -1.0f, 1e-5f);
    }
  }
}

TEST_F(QueryTest, CapsuleSweepHitsWhatItsCapsWouldTouch) {
  Box("low", {4, 0, 0});
  Box("high", {4, 3, 0});
  Box("above", {4, 6, 0});
  // Capsule from y=0 to y=3, radius 0.25, swept along x.
  const std::vector<RaycastHit> hits = Physics::CapsuleCastAll({0, 0, 0}, {0, 3, 0}, 0.25f, {1, 0, 0}, 10);
  EXPECT_EQ(NamesOf(hits), (Names{"high", "low"}));
  // Both faces are at x = 3.5, less the radius of 0.25.
  for (const RaycastHit& hit : hits) EXPECT_NEAR(hit.distance, 3.25f, 2e-3f);

  RaycastHit nearest;
  // This box spans y from 1 to 2, so the straight part between the caps has to hit it, at 1.5 -
  // 0.25 = 1.25.
  Box("close", {2, 1.5f, 0});
  ASSERT_TRUE(Physics::CapsuleCast({0, 0, 0}, {0, 3, 0}, 0.25f, {1, 0, 0}, nearest, 10));
  EXPECT_EQ(nearest.collider->gameObject()->name(), "close");
  EXPECT_NEAR(nearest.distance, 1.25f, 2e-3f);
}

TEST_F(QueryTest, OverlapBoxAndSphereFindTouchedColliders) {
  Box("box", {0, 0, 0});
  Sphere("ball", {3, 0, 0}, 0.5f);
  GameObject* pill = GameObject::Create("pill");
  pill->transform()->setPosition({0, 0, 3});
  pill->AddComponent<CapsuleCollider>();

  // The query spans x from 0.3 to 2.7, over the box's face at 0.5 and the ball's edge at 2.5. With
  // a half extent of 0.9 it spans 0.6 to 2.4 and fits between them.
  EXPECT_EQ(NamesOf(Physics::OverlapBox({1.5f, 0, 0}, {1.2f, 0.2f, 0.2f})), (Names{"ball", "box"}));
  EXPECT_EQ(NamesOf(Physics::OverlapBox({1.5f, 0, 0}, {0.9f, 0.2f, 0.2f})), (Names{}));
  EXPECT_EQ(NamesOf(Physics::OverlapSphere({0, 0, 1.5f}, 1.05f)), (Names{"box", "pill"}));
  // The centres are 0.9 apart. Radii of 0.5 and 0.35 add up to 0.85 and miss, while 0.45 makes
  // 0.95 and touches.
  EXPECT_EQ(NamesOf(Physics::OverlapSphere({3, 0.9f, 0}, 0.35f)), (Names{}));
  EXPECT_TRUE(Physics::CheckSphere({3, 0.9f, 0}, 0.45f));
  EXPECT_TRUE(Physics::CheckBox({0, 0, 0.6f}, {0.2f, 0.2f, 0.2f}));
  EXPECT_FALSE(Physics::CheckBox({0, 0, 1.5f}, {0.2f, 0.2f, 0.2f}));

  Collider* two[2] = {};
  Collider* one[1] = {};
  EXPECT_EQ(Physics::OverlapBoxNonAlloc({1.5f, 0, 0}, {1.2f, 0.2f, 0.2f}, two), 2);
  // Two colliders touch the box, but the count never exceeds what the array can hold.
  EXPECT_EQ(Physics::OverlapBoxNonAlloc({1.5f, 0, 0}, {1.2f, 0.2f, 0.2f}, one), 1);
  EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 1.5f}, 1.05f, one), 1);
}

TEST_F(QueryTest, QueriesSeeMovesAndScalesMadeThisFrame) {
  BoxCollider* box = Box("box", {0, 0, 0});
  EXPECT_TRUE(Physics::CheckBox({0, 0, 0}, {0.1f, 0.1f, 0.1f}));

  box->transform()->setPosition({10, 0, 0});
  EXPECT_FALSE(Physics::CheckBox({0, 0, 0}, {0.1f, 0.1f, 0.1f}));
  EXPECT_TRUE(Physics::Raycast({10, 0, -5}, {0, 0, 1}, 10));

  box->transform()->setLocalScale({1, 1, 4});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({10, 0, -5}, {0, 0, 1}, hit));
  // The depth is now 4, so the face is at z = -2, which is 3 from the ray's start.
  EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);

  box->setSize({1, 1, 2});
  ASSERT_TRUE(Physics::Raycast({10, 0, -5}, {0, 0, 1}, hit));
  // Size and scale multiply: 2 * 4 = 8 deep, with the face at z = -4.
  EXPECT_NEAR(hit.distance, 1.0f, 1e-4f);
  // The user's change flag is not consumed by the sync.
  EXPECT_TRUE(box->transform()->hasChanged());
}

TEST_F(QueryTest, ChildColliderFollowsItsMovedParent) {
  GameObject* parent = GameObject::Create("parent");
  BoxCollider* child = Box("child", {2, 0, 0});
  child->transform()->SetParent(parent->transform());
  EXPECT_TRUE(Physics::CheckBox({2, 0, 0}, {0.1f, 0.1f, 0.1f}));

  parent->transform()->setPosition({0, 5, 0});
  parent->transform()->setRotation(Quaternion::Euler(0, 90, 0));  // child now at (0, 5, -2)
  EXPECT_FALSE(Physics::CheckBox({2, 0, 0}, {0.1f, 0.1f, 0.1f}));
  EXPECT_EQ(NamesOf(Physics::OverlapBox({0, 5, -2}, {0.1f, 0.1f, 0.1f})), (Names{"child"}));
  // Bounds must follow the parent too, not just the queries.
  const Bounds bounds = child->bounds();
  EXPECT_NEAR(bounds.center().y, 5.0f, 1e-4f);
  EXPECT_NEAR(bounds.center().z, -2.0f, 1e-4f);
}

// Colliders are synced from a dirty list filled by transform notices: every
// way a collider's pose can change must put it there, and only the new place
// may answer.
TEST_F(QueryTest, CollidersAreFoundAtTheirNewPlaceAfterEveryKindOfChange) {
  struct Case {
    const char* what;
    // Plain function pointers suffice because the lambdas capture nothing. They return void, which
    // ASSERT_TRUE needs; a failure there leaves only the lambda, not the test.
    void (*change)(Transform& root, Transform& parent, BoxCollider& box);
    Vector3 expected;
  };
  const Case cases[] = {
      {"ancestor two levels up moved",
       [](Transform& root, Transform&, BoxCollider&) { root.setPosition({0, 4, 0}); }, {2, 4, 0}},
      {"re-parented away from its parent",
       [](Transform&, Transform&, BoxCollider& box) { box.transform()->SetParent(nullptr, false); }, {1, 0, 0}},
      {"re-parented under a parent that moved before, unread",
       [](Transform& root, Transform& parent, BoxCollider& box) {
         GameObject* other = GameObject::Create("other");
         other->transform()->setPosition({0, 0, 7});
         // Passing false keeps the local position (1, 0, 0), which gives (1, 0, 7) under the new
         // parent. The old ancestors move afterwards and must no longer carry the box along.
         box.transform()->SetParent(other->transform(), false);
         root.setPosition({0, 9, 0});
         parent.setPosition({0, 9, 0});
       },
       {1, 0, 7}},
      {"moved while disabled, then enabled",
       [](Transform& root, Transform&, BoxCollider& box) {
         box.setEnabled(false);
         root.setPosition({0, 0, -3});
         box.setEnabled(true);
       },
       {2, 0, -3}},
      {"parent moved after the collider's own move was synced",
       [](Transform&, Transform& parent, BoxCollider& box) {
         box.transform()->setLocalPosition({0, 2, 0});
         // The query forces a sync, so the parent's move afterwards has to mark the collider as
         // changed once more.
         ASSERT_TRUE(Physics::CheckBox({1, 2, 0}, {0.1f, 0.1f, 0.1f}));
         parent.setLocalPosition({5, 0, 0});
       },
       {5, 2, 0}},
      {"ancestor moved twice with a query between",
       [](Transform& root, Transform&, BoxCollider&) {
         root.setPosition({0, 1, 0});
         ASSERT_TRUE(Physics::CheckBox({2, 1, 0}, {0.1f, 0.1f, 0.1f}));
         root.setPosition({0, 2, 0});
       },
       {2, 2, 0}},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh hierarchy, with the box at 0 + 1 + 1 = 2 along x.
    Runtime::Shutdown();
    Transform* root = GameObject::Create("root")->transform();
    Transform* parent = GameObject::Create("parent")->transform();
    parent->SetParent(root, false);
    parent->setLocalPosition({1, 0, 0});
    BoxCollider* box = Box("box", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    box->transform()->SetParent(parent, false);
    box->transform()->setLocalPosition({1, 0, 0});
    // Besides checking the start, this query syncs the collider, so that only the change under
    // test can mark it again.
    ASSERT_TRUE(Physics::CheckBox({2, 0, 0}, {0.1f, 0.1f, 0.1f})) << c.what;

    c.change(*root, *parent, *box);
    EXPECT_EQ(NamesOf(Physics::OverlapBox(c.expected, {0.1f, 0.1f, 0.1f})), (Names{"box"})) << c.what;
    // The old place must be empty unless the case expects the box there.
    EXPECT_EQ(Physics::OverlapBox({2, 0, 0}, {0.1f, 0.1f, 0.1f}).empty(), c.expected != Vector3(2, 0, 0))
        << c.what;
  }
}

TEST_F(QueryTest, CollidersLeavingWhileWaitingForSyncAreNotFound) {
  BoxCollider* destroyed = Box("destroyed", {0, 0, 0});
  BoxCollider* disabled = Box("disabled", {0, 0, 3});
  BoxCollider* kept = Box("kept", {0, 0, 6});
  // The sphere covers z from -1 to 7 and takes in all three boxes. The query also syncs them, so
  // the moves below are what is pending when two of them leave.
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 3}, 4).size(), 3u);
  for (BoxCollider* box : {destroyed, disabled, kept}) box->transform()->Translate({10, 0, 0});
  Object::DestroyImmediate(destroyed->gameObject());
  disabled->setEnabled(false);
  EXPECT_EQ(NamesOf(Physics::OverlapSphere({10, 0, 3}, 4)), (Names{"kept"}));
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 3}, 4).empty());
}

TEST_F(QueryTest, BoundsFollowRotationAndScale) {
  BoxCollider* box = Box("box", {1, 2, 3}, {2, 1, 1});
  box->setCenter({0.5f, 0, 0});
  box->transform()->setLocalScale({2, 1, 1});
  box->transform()->setRotation(Quaternion::Euler(0, 0, 90));  // local x now points up
  const Bounds bounds = box->bounds();
  // The offset 0.5 is scaled to 1 and turned to point up, so the centre is (1, 2 + 1, 3). The
  // length 2 * 2 = 4 likewise ends up along y.
  EXPECT_NEAR(bounds.center().x, 1.0f, 1e-4f);
  EXPECT_NEAR(bounds.center().y, 3.0f, 1e-4f);
  EXPECT_NEAR(bounds.size().x, 1.0f, 1e-4f);
  EXPECT_NEAR(bounds.size().y, 4.0f, 1e-4f);
  EXPECT_NEAR(bounds.size().z, 1.0f, 1e-4f);

  box->setEnabled(false);
  // A disabled collider reports bounds of zero size.
  EXPECT_EQ(box->bounds().size(), Vector3::zero());
}

TEST_F(QueryTest, DisabledOrInactiveCollidersAreNotHit) {
  BoxCollider* box = Box("box", {0, 0, 3});
  box->setEnabled(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
  EXPECT_FALSE(Physics::CheckBox({0, 0, 3}, {0.1f, 0.1f, 0.1f}));
  box->setEnabled(true);
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
  box->gameObject()->SetActive(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 3}, 1).empty());
  // Made active again first, so that the miss below is due to the destruction and not to the
  // inactive object.
  box->gameObject()->SetActive(true);
  Object::DestroyImmediate(box->gameObject());
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
}

TEST_F(QueryTest, ZeroDirectionAndNegativeDistanceFindNothing) {
  Box("box", {0, 0, 0});
  EXPECT_FALSE(Physics::Raycast({0, 0, -3}, Vector3::zero()));
  EXPECT_TRUE(Physics::BoxCastAll({0, 0, -3}, Vector3::one(), Vector3::zero()).empty());
  // The same ray with a positive length of 3 would reach the box's face, 2.5 away.
  EXPECT_FALSE(Physics::Raycast({0, 0, -3}, {0, 0, 1}, -1.0f));
}

}  // namespace
}  // namespace engine::test
