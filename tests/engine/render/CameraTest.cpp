/*
 * Checks the camera from several sides: viewport and aspect arithmetic, conversions between world,
 * viewport and screen space, the choice of main camera, the order of render notices,
 * allocation-free frames and loading from scene documents. The tests share one fixture that shuts
 * the runtime down and fixes the screen at 800 x 600, and the expected pixel numbers are worked
 * out from that size. Cameras are made as components on scene objects, and the static Camera
 * functions then find them. Tests of notices add handlers to the static camera events, drive
 * frames with Runtime::Tick and compare a log of strings. Those events outlive a test, so the
 * handlers have to be removed afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector4.h"
#include "engine/reflect/DocumentLoader.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "tests/engine/core/AllocationCounter.h"

namespace engine {
namespace {

// An 800 x 600 screen (aspect 4:3) and a clean runtime around each test.
class CameraTest : public ::testing::Test {
 protected:
  // Shutdown comes first so that objects left in the runtime cannot show up in Camera::allCameras.
  // The resolution is set after it, because pixel rects are derived from the screen size.
  void SetUp() override {
    Runtime::Shutdown();
    Debug::SetConsoleOutput(false);
    Screen::SetResolution(800, 600);
  }
  // Handlers capture locals of the test body by reference, and those are gone by the time this
  // runs. They are removed before Shutdown so that nothing can call them again.
  void TearDown() override {
    for (Event<Camera*>::Token t : preCull) Camera::onPreCull().Remove(t);
    for (Event<Camera*>::Token t : preRender) Camera::onPreRender().Remove(t);
    for (Event<Camera*>::Token t : postRender) Camera::onPostRender().Remove(t);
    Runtime::Shutdown();
    Screen::SetResolution(1280, 720);
    Debug::SetConsoleOutput(true);
  }

  // Creates the object with GameObject::Create, so the camera counts as being in a scene, unlike
  // one on a CreateDetached object. The returned pointer is not an owning one: the camera goes
  // away with its object or with Runtime::Shutdown.
  static Camera* MakeCamera(const std::string& name, float depth = 0, const char* tag = nullptr) {
    GameObject* object = GameObject::Create(name);
    if (tag != nullptr) object->setTag(tag);
    auto* camera = object->AddComponent<Camera>();
    camera->setDepth(depth);
    return camera;
  }

  // Handlers added through these are removed after the test.
  void OnPreCull(std::function<void(Camera*)> f) { preCull.push_back(Camera::onPreCull().Add(std::move(f))); }
  void OnPreRender(std::function<void(Camera*)> f) { preRender.push_back(Camera::onPreRender().Add(std::move(f))); }
  void OnPostRender(std::function<void(Camera*)> f) {
    postRender.push_back(Camera::onPostRender().Add(std::move(f)));
  }

  // One list per event, so that TearDown can hand each token back to the event that issued it.
  std::vector<Event<Camera*>::Token> preCull, preRender, postRender;
};

// Compares each axis on its own, so the tolerance is a limit per component and not on the
// distance. The text in what tells the rows of a table apart when one fails.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

TEST_F(CameraTest, AspectAndPixelRectFollowTheScreenAndViewport) {
  Camera* camera = MakeCamera("cam");
  EXPECT_FALSE(camera->orthographic());
  EXPECT_EQ(camera->fieldOfView(), 60.0f);
  EXPECT_EQ(camera->cullingMask(), -1);
  EXPECT_EQ(camera->rect(), Rect(0, 0, 1, 1));
  EXPECT_EQ(camera->pixelRect(), Rect(0, 0, 800, 600));
  EXPECT_FLOAT_EQ(camera->aspect(), 4.0f / 3.0f);

  // Half of 800 is 400, so the viewport starts at pixel 400 and is 400 wide. The aspect follows
  // the pixel rect, 400/600, and not the screen's 4:3.
  camera->setRect(Rect(0.5f, 0, 0.5f, 1));
  EXPECT_EQ(camera->pixelRect(), Rect(400, 0, 400, 600));
  EXPECT_FLOAT_EQ(camera->aspect(), 400.0f / 600.0f);
  // Parts of the viewport off the screen are cut off.
  camera->setRect(Rect(-0.5f, 0.5f, 1, 1));
  // Across, the viewport runs from -0.5 to 0.5 and keeps 0 to 0.5, which is 400 pixels. Up, it
  // runs from 0.5 to 1.5 and keeps 0.5 to 1, which is 300 pixels from y 300.
  EXPECT_EQ(camera->pixelRect(), Rect(0, 300, 400, 300));
  EXPECT_EQ(camera->pixelWidth(), 400);
  // The reverse direction: 200/800 and 150/600 both give 0.25, while 400/800 and 300/600 give 0.5.
  camera->setPixelRect(Rect(200, 150, 400, 300));
  EXPECT_EQ(camera->rect(), Rect(0.25f, 0.25f, 0.5f, 0.5f));

  // An aspect set by hand wins over the one derived from the viewport until ResetAspect. The
  // viewport is still 400 x 300 here, so the derived value is 4:3 again.
  camera->setAspect(2);
  EXPECT_EQ(camera->aspect(), 2.0f);
  camera->ResetAspect();
  EXPECT_FLOAT_EQ(camera->aspect(), 4.0f / 3.0f);

  // Out of range angles are clamped, not refused: 0 becomes some positive angle and 200 becomes
  // 179.
  camera->setFieldOfView(0);
  EXPECT_GT(camera->fieldOfView(), 0.0f);
  camera->setFieldOfView(200);
  EXPECT_EQ(camera->fieldOfView(), 179.0f);
}

TEST_F(CameraTest, WorldToScreenPointForPerspectiveAndOrthographicCameras) {
  // The z of a screen point is the distance along the camera's forward axis in world units, so it
  // is negative behind the camera. Example "lower left": at depth 10 the view reaches 40/3
  // sideways and 10 up, so x is 400 - 400 * 5 / (40/3) = 250 and y is 300 - 300 * 5 / 10 = 150.
  struct Case {
    const char* what;
    bool orthographic;
    Vector3 position;
    Vector3 euler;
    Rect viewport;
    Vector3 world;
    Vector3 screen;
  };
  // Perspective cases use a 90 degree view: at depth d the view is d high
  // above and below the centre and 4/3 d to each side. Orthographic ones
  // have size 5.
  const Case cases[] = {
      {"centre", false, {}, {}, {0, 0, 1, 1}, {0, 0, 10}, {400, 300, 10}},
      {"top edge", false, {}, {}, {0, 0, 1, 1}, {0, 10, 10}, {400, 600, 10}},
      {"right edge", false, {}, {}, {0, 0, 1, 1}, {40.0f / 3.0f, 0, 10}, {800, 300, 10}},
      {"lower left", false, {}, {}, {0, 0, 1, 1}, {-5, -5, 10}, {250, 150, 10}},
      {"moved camera", false, {2, 3, 4}, {}, {0, 0, 1, 1}, {2, 8, 9}, {400, 600, 5}},
      {"turned to +x: -z is its right", false, {}, {0, 90, 0}, {0, 0, 1, 1}, {10, 0, -10}, {700, 300, 10}},
      {"tilted down 90: +z is its up", false, {}, {90, 0, 0}, {0, 0, 1, 1}, {0, -10, 10}, {400, 600, 10}},
      {"behind the camera", false, {}, {}, {0, 0, 1, 1}, {0, 0, -5}, {400, 300, -5}},
      {"right half viewport", false, {}, {}, {0.5f, 0, 0.5f, 1}, {0, 0, 10}, {600, 300, 10}},
      {"right half: narrower view", false, {}, {}, {0.5f, 0, 0.5f, 1}, {20.0f / 3.0f, 0, 10}, {800, 300, 10}},
      {"ortho centre", true, {1, 2, -10}, {}, {0, 0, 1, 1}, {1, 2, 0}, {400, 300, 10}},
      {"ortho corner, any depth", true, {1, 2, -10}, {}, {0, 0, 1, 1}, {1 + 20.0f / 3.0f, 7, 3}, {800, 600, 13}},
      {"ortho turned to +x", true, {}, {0, 90, 0}, {0, 0, 1, 1}, {4, 2.5f, 0}, {400, 450, 4}},
  };
  for (const Case& c : cases) {
    // Each row starts without the camera of the row before. The rows still expect 800 x 600, so
    // this relies on Shutdown leaving the screen resolution as it is.
    Runtime::Shutdown();
    Camera* camera = MakeCamera("cam");
    camera->setOrthographic(c.orthographic);
    // Set for orthographic rows too, where it must have no effect on the result. Their size is
    // never set, so the 5 in the table is the default of a new camera.
    camera->setFieldOfView(90);
    camera->setRect(c.viewport);
    camera->transform()->SetPositionAndRotation(c.position, Quaternion::Euler(c.euler));
    ExpectNear(camera->WorldToScreenPoint(c.world), c.screen, 1e-3f, c.what);
    // The depth in z makes the way back unique. The row behind the camera must return to its own
    // world point as well, although its depth is negative.
    ExpectNear(camera->ScreenToWorldPoint(c.screen), c.world, 1e-4f, c.what);
  }
}

TEST_F(CameraTest, PointConversionsAgreeWithTheMatricesAndInvertEachOther) {
  Camera* camera = MakeCamera("cam");
  camera->transform()->SetPositionAndRotation({3, 4, -5}, Quaternion::Euler(30, -45, 10));
  camera->transform()->setLocalScale({2, 2, 2});  // ignored: a view has no scale
  camera->setRect(Rect(0.1f, 0.2f, 0.6f, 0.5f));
  camera->setNearClipPlane(0.5f);
  camera->setFarClipPlane(200);
  // The last point lies only about 0.2 in front of the camera, nearer than the near plane at 0.5.
  // Conversions must work there too, since they do not clip.
  const Vector3 points[] = {{0, 0, 0}, {10, -3, 7}, {-4, 8, 30}, {3.5f, 4.2f, -4}};
  for (bool orthographic : {false, true}) {
    camera->setOrthographic(orthographic);
    const std::string what = orthographic ? "orthographic" : "perspective";
    const Matrix4x4 toCamera = camera->worldToCameraMatrix();
    EXPECT_EQ(camera->cameraToWorldMatrix() * toCamera, Matrix4x4::identity()) << what;
    const Matrix4x4 viewProjection = camera->projectionMatrix() * toCamera;
    for (const Vector3& p : points) {
      const Vector3 viewport = camera->WorldToViewportPoint(p);
      // Dividing by w gives coordinates from -1 to 1 across the view, and (v + 1) / 2 brings them
      // to the viewport's 0 to 1. A clip x/w of 0 is therefore viewport 0.5, the centre.
      const Vector4 clip = viewProjection * Vector4(p.x, p.y, p.z, 1);
      EXPECT_NEAR(viewport.x, (clip.x / clip.w + 1) * 0.5f, 1e-4f) << what;
      EXPECT_NEAR(viewport.y, (clip.y / clip.w + 1) * 0.5f, 1e-4f) << what;
      // Camera space looks down its negative z axis, while viewport depth grows forwards, hence
      // the minus sign.
      EXPECT_NEAR(viewport.z, -toCamera.MultiplyPoint3x4(p).z, 1e-4f) << what;

      ExpectNear(camera->ScreenToWorldPoint(camera->WorldToScreenPoint(p)), p, 1e-3f, what);
      ExpectNear(camera->ViewportToWorldPoint(viewport), p, 1e-3f, what);
    }
  }
}

TEST_F(CameraTest, ScreenPointToRayStartsOnTheNearPlaneAndPassesThroughThePoint) {
  Camera* camera = MakeCamera("cam");
  camera->transform()->SetPositionAndRotation({-2, 6, -8}, Quaternion::Euler(35, 20, 0));
  camera->setNearClipPlane(1);
  const Vector3 forward = camera->transform()->forward();
  const Vector3 targets[] = {{0, 0, 0}, {5, 1, 3}, {-6, 0, 9}};
  for (bool orthographic : {false, true}) {
    camera->setOrthographic(orthographic);
    const std::string what = orthographic ? "orthographic" : "perspective";
    for (const Vector3& target : targets) {
      const Ray ray = camera->ScreenPointToRay(camera->WorldToScreenPoint(target));
      // Measures the origin's offset along forward only. A perspective ray starts off to the side
      // of the camera's axis, so its full distance from the camera may exceed the near distance of
      // 1.
      EXPECT_NEAR(Vector3::Dot(ray.origin() - camera->transform()->position(), forward), 1.0f, 1e-4f) << what;
      const Vector3 toTarget = target - ray.origin();
      // The dot product is the distance along the ray at which it comes closest to the target,
      // which needs a direction of unit length. Taking that part away leaves the sideways miss,
      // which must be about 0, and a positive value means the target lies ahead of the origin.
      const float along = Vector3::Dot(toTarget, ray.direction());
      EXPECT_GT(along, 0.0f) << what;
      EXPECT_NEAR((toTarget - ray.direction() * along).magnitude(), 0.0f, 1e-3f) << what;
      // Orthographic rays are parallel to each other, so each one points along the camera's
      // forward axis whatever pixel it starts from.
      if (orthographic) ExpectNear(ray.direction(), forward, 1e-5f, what);
    }
  }
  // The screen centre looks straight ahead either way.
  camera->setOrthographic(false);
  ExpectNear(camera->ScreenPointToRay({400, 300, 0}).direction(), forward, 1e-5f, "centre");
}

TEST_F(CameraTest, MainIsTheFirstEnabledMainCameraByDepth) {
  Camera* a = MakeCamera("a", 1, Camera::kMainCameraTag);
  Camera* b = MakeCamera("b", -1);
  Camera* c = MakeCamera("c", 0, Camera::kMainCameraTag);
  c->setEnabled(false);
  Ref<GameObject> loose = GameObject::CreateDetached("loose");
  loose->setTag(Camera::kMainCameraTag);
  loose->AddComponent<Camera>()->setDepth(-5);  // not in a scene: no camera

  // Cameras are listed by rising depth: b at -1, then a at 1. The disabled c and the detached one
  // are left out, and b is passed over as main because it has no main camera tag.
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{b, a}));
  EXPECT_EQ(Camera::allCamerasCount(), 2);
  EXPECT_EQ(Camera::main(), a);

  c->setEnabled(true);
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{b, c, a}));
  EXPECT_EQ(Camera::main(), c);
  // A new depth takes effect at once, without a frame in between: c moves from the middle to the
  // end and a becomes main again.
  c->setDepth(5);
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{b, a, c}));
  EXPECT_EQ(Camera::main(), a);

  // From here on tag, active state and destruction change the answer one at a time, each read back
  // immediately. At the end a is still a listed camera but is untagged, so main is null while the
  // list is not empty.
  a->gameObject()->setTag("Untagged");
  EXPECT_EQ(Camera::main(), c);
  b->gameObject()->setTag(Camera::kMainCameraTag);
  EXPECT_EQ(Camera::main(), b);
  b->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), c);
  Object::DestroyImmediate(c->gameObject());
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{a}));
}

// Records the camera notices reaching the behaviours on the camera's object.
class NoticeRecorder : public Behaviour {
  ENGINE_OBJECT(NoticeRecorder, Behaviour)

 public:
  // Names LateUpdate only. The camera notices below are expected to arrive without being listed
  // here.
  std::uint32_t UsedHooks() const override { return FrameHooks::LateUpdate; }
  void LateUpdate() override { Note(nullptr, "late"); }
  void OnPreCull(Camera* camera) override { Note(camera, "behaviour pre-cull"); }
  void OnPostRender(Camera* camera) override { Note(camera, "behaviour post-render"); }
  // Counts before looking at log, so a recorder without a log still counts but builds no strings.
  // The allocation test depends on that. A null camera gives an entry without a name prefix.
  void Note(Camera* camera, const char* what) {
    ++notices;
    if (log == nullptr) return;
    log->push_back(camera != nullptr ? camera->gameObject()->name() + ":" + what : std::string(what));
  }
  std::vector<std::string>* log = nullptr;
  int notices = 0;
};

TEST_F(CameraTest, RenderNoticesRunPerCameraInTheRenderPhase) {
  std::vector<std::string> log;
  Camera* front = MakeCamera("front", 2);
  MakeCamera("back", -1);
  MakeCamera("off", 0)->setEnabled(false);
  front->gameObject()->AddComponent<NoticeRecorder>()->log = &log;
  // Makes a handler for one label. The inner lambda copies the pointer to the label, which is a
  // string literal, and refers to the shared log, so the log must outlive the handlers.
  auto note = [&log](const char* what) {
    return [&log, what](Camera* camera) {
      EXPECT_EQ(Camera::current(), camera);
      log.push_back(camera->gameObject()->name() + ":" + what);
    };
  };
  OnPreCull(note("pre-cull"));
  OnPreRender(note("pre-render"));
  OnPostRender(note("post-render"));
  const Runtime::HookToken before = Runtime::AddHook(FramePhase::PreCull, [&log] { log.push_back("PreCull phase"); });
  const Runtime::HookToken after = Runtime::AddHook(FramePhase::PostRender, [&log] { log.push_back("PostRender phase"); });

  Runtime::Tick(0.02f);  // Start runs here; the recorder's LateUpdate too
  // The first frame also starts the new components, so only the second, settled frame is compared.
  log.clear();
  Runtime::Tick(0.02f);
  // The fixture keeps tokens for camera events only, so these hooks, which refer to the local log,
  // are removed by hand.
  Runtime::RemoveHook(before);
  Runtime::RemoveHook(after);

  // Each camera finishes all its notices before the next begins, and back comes first because its
  // depth is -1. Within one notice the static event runs before the behaviours on the camera's
  // object.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "late", "PreCull phase",
                     "back:pre-cull", "back:pre-render", "back:post-render",
                     "front:pre-cull", "front:behaviour pre-cull", "front:pre-render", "front:post-render",
                     "front:behaviour post-render",
                     "PostRender phase"}));
  EXPECT_EQ(Camera::current(), nullptr);
}

TEST_F(CameraTest, ACameraThatBeganItsTurnFinishesItAndLaterOnesCanBeSkipped) {
  std::vector<std::string> log;
  Camera* first = MakeCamera("first", 0);
  Camera* second = MakeCamera("second", 1);
  Camera* third = MakeCamera("third", 2);
  // Changes the set of cameras while it is being walked, in three ways: disabling, deactivating
  // and destroying. The third pointer dangles afterwards, so it must not be used again after this
  // handler has run.
  OnPreCull([&](Camera* camera) {
    log.push_back(camera->gameObject()->name() + ":pre-cull");
    if (camera == first) {
      first->setEnabled(false);
      second->gameObject()->SetActive(false);
      Object::DestroyImmediate(third->gameObject());
    }
  });
  OnPostRender([&](Camera* camera) { log.push_back(camera->gameObject()->name() + ":post-render"); });

  Runtime::Tick(0.02f);
  // first gets its post-render although it was disabled in its own pre-cull. The other two had not
  // begun, so they get no notice at all.
  EXPECT_EQ(log, (std::vector<std::string>{"first:pre-cull", "first:post-render"}));
  EXPECT_EQ(Camera::allCamerasCount(), 0);
  log.clear();
  Runtime::Tick(0.02f);
  EXPECT_TRUE(log.empty());
}

TEST_F(CameraTest, SteadyRenderFramesAllocateNothing) {
  int notices = 0;
  // Depths run 3, 2, 1, 0, so the cameras are created in the opposite order to the one they render
  // in.
  for (int i = 0; i < 4; ++i) MakeCamera("cam" + std::to_string(i), static_cast<float>(3 - i));
  auto* recorder = MakeCamera("main", 9, Camera::kMainCameraTag)->gameObject()->AddComponent<NoticeRecorder>();
  OnPreRender([&notices](Camera*) { ++notices; });
  // A few frames to warm up, so that starting components and growing lists is done before counting
  // begins.
  Runtime::RunFrames(3, 0.02f);
  notices = 0;
  recorder->notices = 0;
  {
    // The inner block limits the counter's life to the measured frames, so it is gone before the
    // checks that follow.
    test::AllocationCounter counter;
    for (int frame = 0; frame < 20; ++frame) {
      Runtime::Tick(0.02f);
      (void)Camera::main();
    }
    EXPECT_EQ(counter.allocations(), 0);
  }
  // Five cameras, the four numbered ones and "main", each give one pre-render notice per frame:
  // 100 in all. The recorder hears only from its own camera.
  EXPECT_EQ(notices, 5 * 20);
  EXPECT_EQ(recorder->notices, 3 * 20);  // LateUpdate, OnPreCull, OnPostRender
}

TEST_F(CameraTest, SceneDocumentsCarryCameras) {
  // The loader finds component types by name in the registry, so they must be registered before
  // the lookup and the load. The document uses both the short name "Camera" and the full
  // "Engine.Camera".
  EnsureRenderTypesRegistered();
  const ClassInfo* info = TypeRegistry::Global().FindClass("Engine.Camera");
  ASSERT_NE(info, nullptr);
  const std::string scene = R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "transform": {"localPosition": [0, 10, -10], "localRotation": [45, 0, 0]},
     "components": [{"type": "Camera", "fields": {
       "orthographic": true, "orthographicSize": 3.5, "fieldOfView": 40, "nearClipPlane": 0.1,
       "farClipPlane": 50, "depth": -1, "cullingMask": 5, "backgroundColor": [0, 0, 0, 1],
       "clearFlags": "SolidColor", "rect": [0, 0, 0.5, 1]}}]},
    {"name": "Overlay", "components": [{"type": "Engine.Camera", "enabled": false, "fields": {"depth": 3}}]}]})";
  DocumentLoader loader(TypeRegistry::Global());
  std::vector<Ref<GameObject>> roots;
  std::string error;
  ASSERT_TRUE(loader.BuildSceneRoots("cams", scene, roots, &error)) << error;
  // Only cameras in a scene are listed, so the loaded roots must be adopted before Camera::main
  // can find one.
  for (const Ref<GameObject>& root : roots) ASSERT_TRUE(SceneManager::Adopt(root.get(), SceneManager::GetActiveScene()));

  Camera* main = Camera::main();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->gameObject(), roots[0].get());
  EXPECT_TRUE(main->orthographic());
  EXPECT_EQ(main->orthographicSize(), 3.5f);
  EXPECT_EQ(main->fieldOfView(), 40.0f);
  EXPECT_EQ(main->nearClipPlane(), 0.1f);
  EXPECT_EQ(main->farClipPlane(), 50.0f);
  EXPECT_EQ(main->depth(), -1.0f);
  EXPECT_EQ(main->cullingMask(), 5);
  EXPECT_EQ(main->backgroundColor(), Color::black());
  EXPECT_EQ(main->clearFlags(), CameraClearFlags::SolidColor);
  EXPECT_EQ(main->rect(), Rect(0, 0, 0.5f, 1));
  Camera* overlay = roots[1]->GetComponent<Camera>();
  ASSERT_NE(overlay, nullptr);
  EXPECT_FALSE(overlay->enabled());
  EXPECT_EQ(overlay->depth(), 3.0f);
  // The overlay was loaded with its depth but is disabled, so it stays out of the list.
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{main}));
}

}  // namespace
}  // namespace engine
