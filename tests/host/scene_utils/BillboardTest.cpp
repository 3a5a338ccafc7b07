/*
 * Checks a sign that copies the main camera's rotation whenever any camera renders, and that moves
 * along that camera's forward by _fOffsetFromCam once per enable. Each test builds cameras and a
 * sign, runs frames and reads the sign's transform. The order within a camera's turn matters:
 * pre-cull hooks run first, then the sign turns itself, then post-render hooks see the result.
 * Without a main camera the move is held back until one exists.
 */
#include <vector>

#include "SceneUtilFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"
#include "host/scene_utils/Billboard.h"

namespace {

using engine::Camera;
using engine::Quaternion;
using engine::Vector3;
using Velmora::Util::Billboard;

constexpr float kFrame = 1.0f / 60.0f;

class BillboardTest : public scene_utils_test::RuntimeTest {
 protected:
  // The camera events are static and the hooks hold references to a test's local variables, so a
  // hook left behind would run in a later test on variables that no longer exist.
  void TearDown() override {
    for (auto token : preCull) Camera::onPreCull().Remove(token);
    for (auto token : postRender) Camera::onPostRender().Remove(token);
    EmptyWorldTest::TearDown();
  }

  // The depth sets the order of rendering: a camera with depth 0 takes its turn before one with
  // depth 1. Only a camera made with main set gets the main-camera tag.
  static Camera* MakeCamera(const char* name, const Vector3& position, const Vector3& euler, float depth,
                            bool main) {
    engine::GameObject* object = engine::GameObject::Create(name);
    if (main) object->setTag(Camera::kMainCameraTag);
    object->transform()->SetPositionAndRotation(position, Quaternion::Euler(euler));
    auto* camera = object->AddComponent<Camera>();
    camera->setDepth(depth);
    return camera;
  }

  // Built detached and then adopted, as a scene document does: fields are
  // set before OnEnable.
  static Billboard* MakeBillboard(const Vector3& position, float offset) {
    // This reference keeps the detached object alive until the scene adopts it; after that the
    // scene holds it, so the plain pointer returned stays usable.
    engine::Ref<engine::GameObject> object = engine::GameObject::CreateDetached("sign");
    object->transform()->setPosition(position);
    auto* billboard = object->AddComponent<Billboard>();
    billboard->_fOffsetFromCam = offset;
    EXPECT_TRUE(engine::SceneManager::Adopt(object.get(), engine::SceneManager::GetActiveScene()));
    return billboard;
  }

  std::vector<engine::Event<Camera*>::Token> preCull, postRender;
};

// Compares with a small tolerance, because positions and directions computed through rotations
// carry float rounding.
void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

TEST_F(BillboardTest, EnablingStepsAlongTheMainCameraAndEveryCameraSeesItFacingTheMainCamerasWay) {
  // The cameras have to exist before the sign, since the step along the main camera happens as the
  // sign is enabled.
  Camera* main = MakeCamera("main", {0, 10, -10}, {30, -45, 0}, 0, true);
  Camera* side = MakeCamera("side", {5, 0, 0}, {0, 90, 0}, 1, false);
  const Vector3 forward = main->transform()->forward();
  Billboard* billboard = MakeBillboard({1, 2, 3}, 2);
  engine::Transform* sign = billboard->transform();
  ExpectNear(sign->position(), Vector3(1, 2, 3) + forward * 2, "stepped along the main camera's forward");

  // The side camera's turn comes after the main one's: knock the sign askew
  // before it culls, and see it face the main camera's way again by its
  // post-render (its own pre-render turned it back).
  preCull.push_back(Camera::onPreCull().Add([&](Camera* camera) {
    if (camera == side) sign->setRotation(Quaternion::Euler(0, 0, 70));
  }));
  std::vector<Quaternion> seen;
  postRender.push_back(Camera::onPostRender().Add([&](Camera*) { seen.push_back(sign->rotation()); }));

  engine::Runtime::Tick(kFrame);
  // One tick renders both cameras, so the post-render hook runs twice, once for each.
  ASSERT_EQ(seen.size(), 2u);
  for (const Quaternion& rotation : seen) EXPECT_EQ(rotation, main->transform()->rotation());
  ExpectNear(sign->forward(), forward, "faces the main camera's forward");
  ExpectNear(sign->up(), main->transform()->up(), "with its up");
  ExpectNear(sign->position(), Vector3(1, 2, 3) + forward * 2, "rendering does not move it");
}

TEST_F(BillboardTest, DisablingUnhooksAndEnablingStepsAgain) {
  Camera* main = MakeCamera("main", {}, {}, 0, true);
  Billboard* billboard = MakeBillboard({0, 0, 0}, 1);
  engine::Transform* sign = billboard->transform();
  ExpectNear(sign->position(), {0, 0, 1}, "first step");

  billboard->setEnabled(false);
  // Turning the camera while the sign is disabled makes a leftover hook visible: the sign would
  // follow to 90 degrees instead of keeping the identity rotation.
  main->transform()->setRotation(Quaternion::Euler(0, 90, 0));
  engine::Runtime::Tick(kFrame);
  EXPECT_EQ(sign->rotation(), Quaternion::identity()) << "no longer turns";
  ExpectNear(sign->position(), {0, 0, 1}, "disabling does not move it");

  billboard->setEnabled(true);
  // A yaw of 90 degrees points forward along +x, so the step of 1 leads from (0, 0, 1) to (1, 0,
  // 1). Steps add up; the first one is not undone.
  ExpectNear(sign->position(), {1, 0, 1}, "each enable steps along the current forward");
  engine::Runtime::Tick(kFrame);
  EXPECT_EQ(sign->rotation(), main->transform()->rotation());

  // Gone with its object: later frames render without it.
  engine::Object::DestroyImmediate(sign->gameObject());
  // These frames would call into the destroyed sign if it had left a hook on the camera events.
  engine::Runtime::RunFrames(2, kFrame);
  EXPECT_EQ(Camera::allCamerasCount(), 1);
}

TEST_F(BillboardTest, WithoutAMainCameraTheOffsetWaitsForOne) {
  Billboard* billboard = MakeBillboard({4, 0, 0}, 3);
  engine::Transform* sign = billboard->transform();
  engine::Runtime::Tick(kFrame);
  ExpectNear(sign->position(), {4, 0, 0}, "no camera");

  Camera* camera = MakeCamera("untagged", {}, {0, -90, 0}, 0, false);
  engine::Runtime::Tick(kFrame);
  ExpectNear(sign->position(), {4, 0, 0}, "a camera, but not a main one");
  EXPECT_EQ(sign->rotation(), Quaternion::identity());

  camera->gameObject()->setTag(Camera::kMainCameraTag);
  // Yaw -90 points forward along -x, so 4 - 3 = 1. Three frames are run to show that the delayed
  // step happens once; a step in each frame would end at -5.
  engine::Runtime::RunFrames(3, kFrame);
  ExpectNear(sign->position(), {1, 0, 0}, "stepped once, along -x");
  EXPECT_EQ(sign->rotation(), camera->transform()->rotation());
}

}  // namespace
