/*
 * Checks the parts of the pathfinder that need real geometry: path queries, route refreshes,
 * clicks, the jump test, the route marker and carrying the build box along. Most tests lay down a
 * floor, let the collider util build a mesh in the first frame and then ask the finder for routes
 * from given points. Clicks are tested in two stages, first with ready-made candidate points and
 * then through a camera and a mouse position. The jump test works on colliders alone and rebuilds
 * its small world for each case.
 */
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "host/navigation/INavigationCharacter.h"
#include "host/navigation/SimplePathfinder.h"
#include "tests/host/navigation/NavigationKitFixture.h"

namespace navtest {
namespace {

using Velmora::Util::SimplePathfinder;

// A character's movement that snaps destinations to whole cells.
class SnappingMover : public engine::Behaviour, public Velmora::Util::INavigationCharacter {
  ENGINE_OBJECT(SnappingMover, engine::Behaviour)

 public:
  // Asks for no frame callbacks; the component is only there to be found and asked for snapped
  // positions.
  std::uint32_t UsedHooks() const override { return engine::FrameHooks::None; }
  // Rounds x and z to the nearest whole number and leaves the height alone: (2.4, 0, 1.3) becomes
  // (2, 0, 1).
  Vector3 GetXZPositionWithSnapOption(const Vector3& p) const override { return {std::round(p.x), p.y, std::round(p.z)}; }
};

// Length in the ground plane; a difference in height does not count.
float GroundDistance(const Vector3& a, const Vector3& b) { return std::hypot(b.x - a.x, b.z - a.z); }

// Routes on a mesh built by the collider util from a 10 x 10 floor around
// the origin (top at y = 0).
class SimplePathfinderNavMeshTest : public NavigationKitFixture {
 protected:
  void SetUp() override {
    NavigationKitFixture::SetUp();
    // Fixes the resolution so that the mouse position computed from the camera does not depend on
    // what an earlier test left behind.
    engine::Screen::SetResolution(800, 600);
  }
  void TearDown() override {
    NavigationKitFixture::TearDown();
    // The resolution is global state, so later tests get 1280 x 720 back.
    engine::Screen::SetResolution(1280, 720);
  }

  // The frame at the end is what builds the mesh, so the floor has to exist before it. The walker
  // has no collider and therefore leaves no hole in the mesh.
  SimplePathfinder* BuildWorld(const Vector3& walkerAt = {-4, 0, 0}) {
    Floor();
    util = MakeUtil();
    engine::GameObject* walker = engine::GameObject::Create("walker");
    walker->transform()->setPosition(walkerAt);
    SimplePathfinder* finder = walker->AddComponent<SimplePathfinder>();
    Frames(1);
    return finder;
  }
  // An orthographic camera straight above the origin, the mouse over `p`.
  static void PointMouseAt(const Vector3& p) {
    // Later calls in the same test reuse the camera made by the first one.
    engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) {
      engine::GameObject* object = engine::GameObject::Create("camera");
      object->setTag(engine::Camera::kMainCameraTag);
      object->transform()->SetPositionAndRotation({0, 20, 0}, engine::Quaternion::Euler(90, 0, 0));
      camera = object->AddComponent<engine::Camera>();
      camera->setOrthographic(true);
      camera->setOrthographicSize(8);
    }
    const Vector3 screen = camera->WorldToScreenPoint(p);
    // A queued move takes effect only when a frame processes the input, hence the frame that
    // follows.
    engine::Input::QueuePointerMove({screen.x, screen.y});
    Frames(1);
  }
  // A failed ASSERT leaves only this helper, not the calling test. It is needed here because
  // back() on an empty route is undefined.
  static void ExpectEndsNear(const SimplePathfinder* finder, const Vector3& p, const char* what) {
    ASSERT_FALSE(finder->vRoutes.empty()) << what;
    EXPECT_LT(GroundDistance(finder->vRoutes.back(), p), 0.1f) << what;
  }

  Velmora::Util::NavMeshUtilForCollider* util = nullptr;
};

TEST_F(SimplePathfinderNavMeshTest, PathQueriesAnswerCornersAndTheirGroundLength) {
  Floor();
  Box("wall", {0, 1, 1}, {1, 2, 8});  // from z = -3 to z = 5: the way round passes z < -3
  MakeUtil();
  Frames(1);
  struct Case {
    const char* name;
    Vector3 from;
    Vector3 to;
    bool found;
  };
  const Case cases[] = {
      {"straight across open floor", {-4, 0, -4}, {4, 0, -4}, true},
      {"round the end of the wall", {-3, 0, 2}, {3, 0, 2}, true},
      {"destination above the mesh", {-4, 0, -4}, {4, 1, -4}, false},
      {"destination beside the floor", {-4, 0, -4}, {5.6f, 0, -4}, false},
  };
  for (const Case& c : cases) {
    // Starts with a junk corner, so a failed query must clear the list and a successful one must
    // replace it.
    std::vector<Vector3> corners{{9, 9, 9}};
    float total = 0;
    EXPECT_EQ(SimplePathfinder::CalcPathWithNavMesh(nullptr, c.from, c.to, corners, total), c.found) << c.name;
    if (!c.found) {
      EXPECT_TRUE(corners.empty()) << c.name;
      EXPECT_EQ(total, std::numeric_limits<float>::max()) << c.name;
      continue;
    }
    ASSERT_GE(corners.size(), 2u) << c.name;
    // The total includes the stretch from the start to the first corner, and adds nothing for it
    // when that corner is the start itself.
    float length = GroundDistance(c.from, corners.front());
    for (std::size_t i = 1; i < corners.size(); ++i) length += GroundDistance(corners[i - 1], corners[i]);
    EXPECT_FLOAT_EQ(total, length) << c.name;
    // A path cannot be shorter than the straight line; the 0.05 allows for end points that lie
    // slightly off the requested ones.
    EXPECT_GE(total, GroundDistance(c.from, c.to) - 0.05f) << c.name;
    EXPECT_LT(GroundDistance(corners.back(), c.to), 0.1f) << c.name;
  }
  // Round the wall is much longer than the 6 straight units through it.
  std::vector<Vector3> corners;
  float total = 0;
  // The wall covers x from -0.5 to 0.5 and reaches the floor edge at z = 5. Going round its end at
  // z = -3 takes about 5.6 + 1 + 5.6 = 12.2 units, so a total above 10 cannot come from a path
  // through it.
  ASSERT_TRUE(SimplePathfinder::CalcPathWithNavMesh(nullptr, {-3, 0, 2}, {3, 0, 2}, corners, total));
  EXPECT_GT(total, 10.0f);
  EXPECT_GT(corners.size(), 2u);
}

TEST_F(SimplePathfinderNavMeshTest, ClosestMeshPointMovesOnlyBeyondTheTolerance) {
  Floor();
  MakeUtil();
  Frames(1);
  Vector3 onMesh;
  // The point lies 0.6 above the floor, within the search distance of 1.
  ASSERT_TRUE(SimplePathfinder::ClosestPoisitionOnNavMesh({1, 0.6f, 1}, onMesh, 1.0f));
  EXPECT_LT(std::abs(onMesh.y), 0.2f);  // dropped onto the floor
  Vector3 again;
  ASSERT_TRUE(SimplePathfinder::ClosestPoisitionOnNavMesh(onMesh, again, 1.0f));
  // Exact equality is intended: a point already on the mesh comes back unchanged, so repeated
  // queries do not make it drift.
  EXPECT_EQ(again, onMesh);
  Vector3 far{7, 7, 7};
  EXPECT_FALSE(SimplePathfinder::ClosestPoisitionOnNavMesh({1, 3, 1}, far, 1.0f));
  // On failure the output receives the point that was asked about; the earlier (7, 7, 7) does not
  // survive.
  EXPECT_EQ(far, Vector3(1, 3, 1));
}

TEST_F(SimplePathfinderNavMeshTest, ARefreshReplacesTheRouteWithOneFromTheMesh) {
  SimplePathfinder* finder = BuildWorld();
  engine::GameObject* target = engine::GameObject::Create("target");
  target->transform()->setPosition({3, 0, 3});
  struct Case {
    const char* name;
    bool follow;
    Vector3 destination;
  };
  for (const Case c : {Case{"towards the last route point", false, {2, 0, -3}},
                       Case{"towards the followed target", true, {3, 0, 3}}}) {
    if (c.follow) {
      finder->Follow(target->transform());
      finder->setIsActive(true);
    } else {
      // Without a followed target, the last point of the current route serves as the destination
      // of the refresh.
      finder->SetNewPath({{0, 0, 0}, {2, 0, -3}});
    }
    // 70 frames are about 1.17 s, more than the default refresh interval of 1 s.
    Frames(70);
    EXPECT_TRUE(finder->TryToRefresh({-4, 0, 0}, true)) << c.name;
    // A successful refresh restarts the clock, which is why the second call below is refused in
    // the same frame.
    EXPECT_FLOAT_EQ(finder->fLastRefreshTime, engine::Time::time()) << c.name;
    ExpectEndsNear(finder, c.destination, c.name);
    EXPECT_EQ(finder->followTransform.get() != nullptr, c.follow) << c.name;
    EXPECT_FALSE(finder->TryToRefresh({-4, 0, 0}, true)) << c.name;  // not due again yet
  }
}

TEST_F(SimplePathfinderNavMeshTest, AClickTakesTheFirstShortRouteAtOnceElseTheFirstLongerOne) {
  SimplePathfinder* finder = BuildWorld();
  engine::GameObject* target = engine::GameObject::Create("target");
  const Vector3 start{-4, 0, 0};
  // The names give the distance from the start at x = -4: at3 is 3 away, at5 is 5 and at08 is 0.8.
  // offMesh hangs 4 above the floor, so no route leads to it.
  const Vector3 at3{-1, 0, 0}, at5{1, 0, 0}, at08{-3.2f, 0, 0}, offMesh{-1, 4, 0};
  struct Case {
    const char* name;
    std::vector<Vector3> candidates;
    bool taken;
    Vector3 end;
  };
  // The first case shows that 3 does not count as short: it wins by coming first. In the second, 5
  // comes first but is only remembered, and the 0.8 after it is taken at once.
  const Case cases[] = {
      {"routes of 3 and 5 in hit order: the 3", {at3, at5}, true, at3},
      {"a route of 0.8 after one of 5: the 0.8", {at5, at08}, true, at08},
      {"a candidate off the mesh is passed over", {offMesh, at5}, true, at5},
      {"no candidate leaves the route alone", {}, false, {4, 0, 4}},
      {"only candidates off the mesh", {offMesh}, false, {4, 0, 4}},
  };
  for (const Case& c : cases) {
    finder->SetNewPath({{4, 0, 4}});
    finder->Follow(target->transform());
    finder->bClearFollowTransform = false;
    // Put in again after Follow, so that a refused click has a known route ending at (4, 0, 4) to
    // leave in place.
    finder->addPath({{4, 0, 4}});
    EXPECT_EQ(finder->TakeClickedRoute(start, c.candidates), c.taken) << c.name;
    ExpectEndsNear(finder, c.end, c.name);
    EXPECT_EQ(finder->followTransform.get() == nullptr, c.taken) << c.name;  // a taken click stops following
    EXPECT_EQ(finder->isActive(), true) << c.name;
    // Reset drops the target only while this flag is set. It is raised just for the clean-up, so
    // the next case starts without a target.
    finder->bClearFollowTransform = true;
    finder->Reset();
    finder->bClearFollowTransform = false;
  }
}

TEST_F(SimplePathfinderNavMeshTest, AClickCastsFromTheMainCameraThroughTheMouse) {
  SimplePathfinder* finder = BuildWorld();
  struct Case {
    const char* name;
    bool snapping;
    Vector3 mouse;
    bool taken;
    Vector3 end;
  };
  const Case cases[] = {
      {"on the floor", false, {2.4f, 0, 1.3f}, true, {2.4f, 0, 1.3f}},
      {"on the floor, snapped by the character", true, {2.4f, 0, 1.3f}, true, {2, 0, 1}},
      {"beside the floor: the old route stays", false, {7, 0, 0}, false, {-2, 0, -2}},
  };
  for (const Case& c : cases) {
    SnappingMover* mover = finder->GetComponent<SnappingMover>();
    // The mover stays on the walker for the cases that follow, so the case without snapping must
    // come first.
    if (c.snapping && mover == nullptr) finder->gameObject()->AddComponent<SnappingMover>();
    finder->SetNewPath({{-2, 0, -2}});
    PointMouseAt(c.mouse);
    // The return value tells whether the click was taken. The route set above ends at (-2, -2), so
    // a missed click can be told from a taken one.
    EXPECT_EQ(finder->ClickToMoveWithNavMesh(finder->transform()->position()), c.taken) << c.name;
    ExpectEndsNear(finder, c.end, c.name);
  }
}

// The check looks ahead from the origin towards x = 0.3. Obstacles have their near face at 0.9 -
// 0.4 = 0.5, and the gap starts at x = 0.05.
TEST_F(SimplePathfinderNavMeshTest, TheJumpTestJumpsObstaclesAndGapsButNotCharacters) {
  struct Case {
    const char* name;
    bool floorAhead;
    const char* ahead;  // what stands in the way
    bool jumps;
  };
  const Case cases[] = {
      {"a wall", true, "wall", true},
      {"another character", true, "character", false},
      {"a part of another character", true, "character part", false},
      {"its own collider reaching ahead over a gap", false, "own", true},
      {"open floor", true, "", false},
      {"the floor ends just ahead", false, "", true},
  };
  for (const Case& c : cases) {
    // Each case needs a world of its own, as colliders left from the previous one would stand in
    // the way.
    Reset();
    // Ground up to x = 5, or only up to x = 0.05 for the gap.
    const float floorEnd = c.floorAhead ? 5.0f : 0.05f;
    // The ground runs from x = -5 to floorEnd. For 0.05 the centre is -2.475 and the width 5.05,
    // which ends at 0.05.
    Box("ground", {(floorEnd - 5) * 0.5f, -0.5f, 0}, {floorEnd + 5, 1, 4});
    engine::GameObject* character = engine::GameObject::Create("character");
    character->AddComponent<SnappingMover>();
    const std::string ahead = c.ahead;
    if (ahead == "wall") Box("wall", {0.9f, 1, 0}, {0.8f, 2, 2});
    if (ahead == "character" || ahead == "character part") {
      engine::GameObject* other = engine::GameObject::Create("other");
      other->AddComponent<SnappingMover>();
      engine::BoxCollider* body = Box("body", {0.9f, 1, 0}, {0.8f, 2, 2});
      // Here the collider must sit on the very object that has the mover, so the separate box is
      // replaced by one on that object. The other branch keeps the box as a child, which checks
      // that parents are searched too.
      if (ahead == "character") {
        other->transform()->setPosition({0.9f, 1, 0});
        engine::Object::DestroyImmediate(body->gameObject());
        other->AddComponent<engine::BoxCollider>()->setSize({0.8f, 2, 2});
      } else {
        body->transform()->SetParent(other->transform(), true);
      }
    }
    if (ahead == "own") {
      engine::BoxCollider* reach = Box("reach", {0.9f, 1, 0}, {0.8f, 2, 2});
      // Keeps its world position as a child of the jumping character. If it were taken for another
      // character, the jump over the gap would be refused.
      reach->transform()->SetParent(character->transform(), true);
    }
    // No frame runs between placing the colliders and the check, so their positions are handed to
    // the physics world here.
    engine::Physics::SyncTransforms();
    const bool jumps = SimplePathfinder::JumpCheck(character->transform(), {0, 0, 0}, {0.3f, 0, 0}, 0.2f, {0, 1, 0},
                                                   2.0f, 0.3f);
    EXPECT_EQ(jumps, c.jumps) << c.name;
  }
}

TEST_F(SimplePathfinderNavMeshTest, TheMarkerStandsAtTheRouteEndOrOnTopOfTheTarget) {
  SimplePathfinder* finder = BuildWorld();
  finder->SetNewPath({{1, 0, 1}});
  EXPECT_FALSE(finder->AnchorInstance.IsAlive());  // no template, no marker

  // A detached object is not part of the world, so the template itself is not mistaken for a
  // marker.
  engine::Ref<engine::GameObject> anchor = engine::GameObject::CreateDetached("anchor");
  anchor->transform()->setPosition({0, 0.5f, 0});
  finder->AnchorTemplate = anchor;
  finder->SetNewPath({{1, 0, 1}, {3, 0, 2}});
  engine::Ref<engine::GameObject> marker = finder->AnchorInstance;
  ASSERT_TRUE(marker.IsAlive());
  // The template's own position acts as an offset: the route end (3, 0, 2) plus 0.5 in height.
  EXPECT_EQ(marker->transform()->position(), Vector3(3, 0.5f, 2));

  // Following: a child of the target, raised by half the target's collider height.
  engine::BoxCollider* target = Box("target", {2, 1, -2}, {1, 2, 1});
  finder->Follow(target->transform());
  // The old marker is only checked after a frame, by which time its destruction has taken effect.
  Frames(1);
  EXPECT_FALSE(marker.IsAlive());  // the old marker went with the reset
  ASSERT_TRUE(finder->AnchorInstance.IsAlive());
  EXPECT_EQ(finder->AnchorInstance->transform()->parent(), target->transform());
  // Half the collider height of 2 is 1, plus the template's 0.5.
  EXPECT_EQ(finder->AnchorInstance->transform()->localPosition(), Vector3(0, 1.5f, 0));

  marker = finder->AnchorInstance;
  finder->bClearFollowTransform = true;
  finder->Reset();
  Frames(1);
  EXPECT_FALSE(marker.IsAlive());
  EXPECT_FALSE(finder->AnchorInstance.IsAlive());
}

TEST_F(SimplePathfinderNavMeshTest, ASelfUpdatingFollowerCarriesTheBuildBoxWithIt) {
  Floor(0, 0);
  // The floors cover x from -5 to 5 and from 15 to 25. The default build box is 10 wide, so a box
  // centred on one floor does not reach the other.
  Floor(20, 0);
  // No build on start, so a mesh can only come from the calls to UpdateNavmesh below.
  util = MakeUtil(false);
  engine::GameObject* walker = engine::GameObject::Create("walker");
  walker->transform()->setPosition({20, 0, 0});
  SimplePathfinder* finder = walker->AddComponent<SimplePathfinder>();
  Frames(1);

  finder->UpdateNavmesh();  // not asked to: nothing
  EXPECT_FALSE(util->navData);

  finder->bSelfUpdateNavMesh = true;
  finder->UpdateNavmesh();  // no mesh yet: built now around the walker
  EXPECT_TRUE(Walkable({20, 0, 0}));
  EXPECT_FALSE(Walkable({0, 0, 0}));

  walker->transform()->setPosition({0, 0, 0});
  finder->UpdateNavmesh();
  // A mesh already exists, so this call starts an update routine instead of building at once, and
  // the result needs frames to land.
  EXPECT_TRUE(util->updateRoutine.IsValid());
  FinishUpdates();
  Frames(1);
  // The finder remembers the position it last carried the build box to.
  EXPECT_EQ(finder->_cachedPosition, Vector3(0, 0, 0));
  EXPECT_TRUE(Walkable({0, 0, 0}));
  EXPECT_FALSE(Walkable({20, 0, 0}));
}

}  // namespace
}  // namespace navtest
