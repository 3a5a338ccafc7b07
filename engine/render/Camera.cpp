/*
 * Keeps the list of enabled cameras, runs each one's turn in the Render phase, and converts points
 * between world, viewport and screen. Enabling, disabling or changing depth only marks the list
 * dirty; the next Sorted() call rebuilds the order. A turn raises the notices around building a
 * RenderPass, culling into the camera's draw list and submitting it to the RenderDevice. Handlers
 * may change cameras in the middle of all this, so the walks run over copies held by Ref. The
 * conversions work from the transform's pose and the view's half extents rather than by inverting
 * matrices.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteDrawList.h"

namespace engine {
namespace {

// Both limits lie inside 0..180 degrees, where the tangent of the half angle is positive and
// finite.
constexpr float kMinFieldOfView = 0.00001f;
constexpr float kMaxFieldOfView = 179.0f;

// The enabled cameras and the buffers of the render walk, reused every frame
// so the steady loop allocates nothing.
struct CameraList {
  std::vector<Camera*> enabled;  // in the order they were enabled
  std::vector<Camera*> sorted;   // by depth, stable; rebuilt when dirty
  bool dirty = false;
  std::vector<Ref<Camera>> frame;           // this frame's cameras, kept alive through the walk
  std::vector<Ref<Behaviour>> behaviours;   // the current camera's object's behaviours
  Camera* current = nullptr;
  // Set while the phase runs, so a nested RenderCameras call returns at once.
  bool rendering = false;
};

CameraList& Cameras() {
  static CameraList list;
  return list;
}

// The returned reference is to the shared vector, which a later call may rebuild; code that runs
// handlers while walking it must copy it first.
const std::vector<Camera*>& Sorted() {
  CameraList& list = Cameras();
  if (list.dirty) {
    list.sorted.assign(list.enabled.begin(), list.enabled.end());
    std::stable_sort(list.sorted.begin(), list.sorted.end(),
                     [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });
    list.dirty = false;
  }
  return list.sorted;
}

void Unlist(Camera* camera) {
  CameraList& list = Cameras();
  auto it = std::find(list.enabled.begin(), list.enabled.end(), camera);
  if (it == list.enabled.end()) return;
  list.enabled.erase(it);
  // The sorted vector still holds the pointer until it is rebuilt, so it must be read through
  // Sorted().
  list.dirty = true;
}

// a / b, or 0 for an empty extent (a zero-sized view maps everything to its centre).
float Ratio(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

// Takes a snapshot, so handlers can add or remove components without disturbing the loops in Turn.
// The camera itself is left out.
void CollectBehaviours(Camera& camera, std::vector<Ref<Behaviour>>& out) {
  out.clear();
  GameObject* object = camera.gameObject();
  if (object == nullptr) return;
  for (int i = 0; i < object->componentCount(); ++i) {
    Component* c = object->GetComponentAt(i);
    if (c != &camera && c->Is<Behaviour>()) out.emplace_back(static_cast<Behaviour*>(c));
  }
}

}  // namespace

// The drawing steps of one camera's turn, with access to its state.
struct CameraDrawing {
  static RenderPass PassFor(Camera& camera) {
    RenderPass pass;
    pass.target = camera.targetTexture();
    const Rect pixels = camera.pixelRect();
    pass.viewport = RectInt(Mathf::RoundToInt(pixels.x), Mathf::RoundToInt(pixels.y), Mathf::RoundToInt(pixels.width),
                            Mathf::RoundToInt(pixels.height));
    // There is no sky to draw: Skybox clears with the background colour, as SolidColor does.
    const CameraClearFlags flags = camera.clearFlags();
    // The flags narrow step by step: Skybox and SolidColor clear colour and depth, Depth clears
    // depth only, Nothing clears neither.
    pass.clearColor = flags == CameraClearFlags::Skybox || flags == CameraClearFlags::SolidColor;
    pass.clearDepth = flags != CameraClearFlags::Nothing;
    pass.clearColorValue = camera.backgroundColor();
    // The view matrix is on the right, so it applies to a point first.
    pass.viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
    return pass;
  }

  // Culling and sorting: after the pre-cull notices, so objects they move
  // onto or off the camera's layers count.
  static bool Cull(Camera& camera, RenderPass& pass) {
    // False skips only the drawing; Turn still raises the remaining notices. The draw list then
    // keeps its earlier contents.
    if (!RenderDevice::current().drawsPixels() || pass.viewport.width <= 0 || pass.viewport.height <= 0) return false;
    if (!camera.drawList_) camera.drawList_ = std::make_unique<SpriteDrawList>();
    camera.drawList_->Build(camera, pass.viewProjection);
    return true;
  }

  static void Draw(Camera& camera, const RenderPass& pass) {
    RenderDevice& device = RenderDevice::current();
    const SpriteBatcher& batcher = camera.drawList_->batcher();
    device.BeginPass(pass);
    device.DrawSprites(batcher.vertices(), batcher.batches());
    device.EndPass();
  }

  // onPreCull, culling, onPreRender, drawing, onPostRender. A nested turn
  // (a handler rendering another camera) keeps its own behaviour list and
  // gives the outer turn its current camera back.
  static void Turn(Camera& camera) {
    CameraList& list = Cameras();
    Camera* outer = list.current;
    std::vector<Ref<Behaviour>> nestedBehaviours;
    // The outer turn may be looping over the shared vector, so a nested turn must not refill it.
    std::vector<Ref<Behaviour>>& behaviours = outer == nullptr ? list.behaviours : nestedBehaviours;
    camera.drawing_ = true;
    list.current = &camera;
    CollectBehaviours(camera, behaviours);
    Camera::onPreCull().Invoke(&camera);
    // Checked per behaviour at the moment of its call, since an earlier handler may have disabled
    // it.
    for (const Ref<Behaviour>& b : behaviours)
      if (b->isActiveAndEnabled()) b->OnPreCull(&camera);
    // Built after the pre-cull notices so that their changes to target, rect or pose count. From
    // here the pass is fixed: moving the camera in onPreRender does not affect this draw.
    RenderPass pass = PassFor(camera);
    const bool draws = Cull(camera, pass);
    Camera::onPreRender().Invoke(&camera);
    if (draws) Draw(camera, pass);
    Camera::onPostRender().Invoke(&camera);
    for (const Ref<Behaviour>& b : behaviours)
      if (b->isActiveAndEnabled()) b->OnPostRender(&camera);
    behaviours.clear();
    list.current = outer;
    camera.drawing_ = false;
  }
};

namespace {

// The Render phase: every camera enabled when the phase starts, in order;
// one disabled by an earlier camera's handlers is skipped.
void RenderCameras() {
  CameraList& list = Cameras();
  if (list.rendering) return;
  // Cleaning up in a destructor also covers an exception leaving a handler; with rendering left
  // true, every later frame would return early.
  struct Done {
    CameraList& list;
    ~Done() {
      list.frame.clear();
      list.behaviours.clear();
      list.current = nullptr;
      list.rendering = false;
    }
  } done{list};
  list.rendering = true;
  const std::vector<Camera*>& order = Sorted();
  // A copy, because handlers can enable, disable or destroy cameras and so cause the sorted vector
  // to be rebuilt during the loop.
  list.frame.assign(order.begin(), order.end());
  for (const Ref<Camera>& camera : list.frame)
    if (camera->isActiveAndEnabled()) CameraDrawing::Turn(*camera);
}

// Called by every Camera constructor; the static initialiser runs once, so the hook is added once
// however many cameras exist.
void InstallRenderHook() {
  static const bool installed = [] {
    Runtime::AddHook(FramePhase::Render, &RenderCameras);
    return true;
  }();
  (void)installed;
}

struct Pose {
  Vector3 position;
  Quaternion rotation = Quaternion::identity();
};

// A camera without a transform counts as sitting at the origin, unrotated.
Pose PoseOf(const Camera& camera) {
  const Transform* t = camera.transform();
  if (t == nullptr) return {};
  return {t->position(), t->rotation()};
}

}  // namespace

Camera::Camera() { InstallRenderHook(); }

Camera::~Camera() = default;

void Camera::Render() {
  if (drawing_ || !IsAlive()) return;
  // Holds the camera until the turn ends, even if a handler drops the last other reference.
  Ref<Camera> self(this);
  CameraDrawing::Turn(*this);
}

void Camera::setFieldOfView(float degrees) noexcept {
  // std::clamp would pass NaN through, as its comparisons are all false, so NaN keeps the old
  // value.
  fieldOfView_ = std::isnan(degrees) ? fieldOfView_ : std::clamp(degrees, kMinFieldOfView, kMaxFieldOfView);
}

void Camera::setDepth(float depth) {
  depth_ = depth;
  Cameras().dirty = true;
}

// Clamps the edges, not the size, so a rect hanging off the target shrinks. With rect (-0.5, 0, 1,
// 1) on 800 x 600 the x edges become 0 and 0.5, giving (0, 0, 400, 600).
Rect Camera::pixelRect() const {
  const float w = static_cast<float>(targetTexture_ ? targetTexture_->width() : Screen::width());
  const float h = static_cast<float>(targetTexture_ ? targetTexture_->height() : Screen::height());
  const float xMin = Mathf::Clamp01(rect_.xMin());
  const float xMax = Mathf::Clamp01(rect_.xMax());
  const float yMin = Mathf::Clamp01(rect_.yMin());
  const float yMax = Mathf::Clamp01(rect_.yMax());
  return {xMin * w, yMin * h, (xMax - xMin) * w, (yMax - yMin) * h};
}

// Stores fractions of the current target size, so the pixel size follows later changes of target
// or resolution.
void Camera::setPixelRect(const Rect& pixels) {
  const float w = static_cast<float>(targetTexture_ ? targetTexture_->width() : Screen::width());
  const float h = static_cast<float>(targetTexture_ ? targetTexture_->height() : Screen::height());
  rect_ = Rect(pixels.x / w, pixels.y / h, pixels.width / w, pixels.height / h);
}

int Camera::pixelWidth() const { return Mathf::RoundToInt(pixelRect().width); }
int Camera::pixelHeight() const { return Mathf::RoundToInt(pixelRect().height); }

float Camera::aspect() const {
  if (aspectSet_) return aspect_;
  const Rect pixels = pixelRect();
  // An empty view answers 1 rather than dividing by zero.
  return pixels.height > 0.0f ? pixels.width / pixels.height : 1.0f;
}

void Camera::setAspect(float aspect) noexcept {
  aspect_ = aspect;
  aspectSet_ = true;
}

// Moves the camera to the origin, undoes its rotation, then flips z. For an unrotated camera at
// the origin, a point 5 units ahead gets z -5.
Matrix4x4 Camera::worldToCameraMatrix() const {
  const Pose pose = PoseOf(*this);
  return Matrix4x4::Scale(Vector3(1, 1, -1)) * Matrix4x4::Rotate(Quaternion::Inverse(pose.rotation)) *
         Matrix4x4::Translate(-pose.position);
}

// The same steps inverted in reverse order; the z flip is its own inverse.
Matrix4x4 Camera::cameraToWorldMatrix() const {
  const Pose pose = PoseOf(*this);
  return Matrix4x4::Translate(pose.position) * Matrix4x4::Rotate(pose.rotation) *
         Matrix4x4::Scale(Vector3(1, 1, -1));
}

Matrix4x4 Camera::projectionMatrix() const {
  const float a = aspect();
  if (orthographic_) {
    // Size is half the height: 5 with aspect 2 spans -10..10 across and -5..5 up.
    const float s = orthographicSize_;
    return Matrix4x4::Ortho(-s * a, s * a, -s, s, nearClipPlane_, farClipPlane_);
  }
  return Matrix4x4::Perspective(fieldOfView_, a, nearClipPlane_, farClipPlane_);
}

// Scales the camera-space offset by the view's half extents at that depth. Orthographic size 5,
// aspect 2 and local (5, 0, 3) give half width 10, so x is 0.5 + 0.5 * 0.5 = 0.75, y is 0.5 and z
// stays 3. Behind a perspective camera the half extents turn negative, which mirrors x and y.
Vector3 Camera::WorldToViewportPoint(const Vector3& position) const {
  const Pose pose = PoseOf(*this);
  const Vector3 local = Quaternion::Inverse(pose.rotation) * (position - pose.position);
  // Half the view's height at the point's depth.
  const float halfHeight =
      orthographic_ ? orthographicSize_ : local.z * std::tan(fieldOfView_ * Mathf::Deg2Rad * 0.5f);
  const float halfWidth = halfHeight * aspect();
  return {0.5f + 0.5f * Ratio(local.x, halfWidth), 0.5f + 0.5f * Ratio(local.y, halfHeight), local.z};
}

// Undoes WorldToViewportPoint: x 0.75 with half width 10 gives (1.5 - 1) * 10 = 5. In perspective,
// z 0 makes both half extents 0, so every such point lands on the camera's position.
Vector3 Camera::ViewportToWorldPoint(const Vector3& position) const {
  const Pose pose = PoseOf(*this);
  const float halfHeight =
      orthographic_ ? orthographicSize_ : position.z * std::tan(fieldOfView_ * Mathf::Deg2Rad * 0.5f);
  const float halfWidth = halfHeight * aspect();
  const Vector3 local((position.x * 2.0f - 1.0f) * halfWidth, (position.y * 2.0f - 1.0f) * halfHeight,
                      position.z);
  return pose.position + pose.rotation * local;
}

// Measured from the clamped pixel rect's corner, so a point outside the view falls outside 0..1.
Vector3 Camera::ScreenToViewportPoint(const Vector3& position) const {
  const Rect pixels = pixelRect();
  return {Ratio(position.x - pixels.x, pixels.width), Ratio(position.y - pixels.y, pixels.height), position.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& position) const {
  const Rect pixels = pixelRect();
  return {pixels.x + position.x * pixels.width, pixels.y + position.y * pixels.height, position.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& position) const {
  return ViewportToScreenPoint(WorldToViewportPoint(position));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& position) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(position));
}

Ray Camera::ViewportPointToRay(const Vector3& position) const {
  const Pose pose = PoseOf(*this);
  const Vector3 origin = ViewportToWorldPoint(Vector3(position.x, position.y, nearClipPlane_));
  // Orthographic rays are parallel; subtracting the camera's position would mix the sideways
  // offset into the direction.
  if (orthographic_) return Ray(origin, pose.rotation * Vector3::forward());
  // The direction through the point on the plane one unit ahead.
  const Vector3 ahead = ViewportToWorldPoint(Vector3(position.x, position.y, 1.0f));
  // Using the plane at 1 instead of the near plane keeps the direction non-zero when the near
  // distance is 0.
  return Ray(origin, ahead - pose.position);
}

Ray Camera::ScreenPointToRay(const Vector3& position) const {
  return ViewportPointToRay(ScreenToViewportPoint(position));
}

Camera* Camera::main() {
  for (Camera* camera : Sorted()) {
    const GameObject* object = camera->gameObject();
    if (object != nullptr && object->CompareTag(kMainCameraTag)) return camera;
  }
  return nullptr;
}

// Returns a copy, so callers can enable or disable cameras while looping over it.
std::vector<Camera*> Camera::allCameras() { return Sorted(); }

int Camera::allCamerasCount() { return static_cast<int>(Cameras().enabled.size()); }

Camera* Camera::current() { return Cameras().current; }

// A static inside the function is created on first use, so handlers can be added during static
// initialisation of other code.
Event<Camera*>& Camera::onPreCull() {
  static Event<Camera*> event;
  return event;
}

Event<Camera*>& Camera::onPreRender() {
  static Event<Camera*> event;
  return event;
}

Event<Camera*>& Camera::onPostRender() {
  static Event<Camera*> event;
  return event;
}

void Camera::OnEnable() {
  CameraList& list = Cameras();
  // A camera must be listed once, or it would take two turns per frame.
  if (std::find(list.enabled.begin(), list.enabled.end(), this) != list.enabled.end()) return;
  list.enabled.push_back(this);
  list.dirty = true;
}

void Camera::OnDisable() { Unlist(this); }

void Camera::OnDeath() {
  // The lists hold raw pointers, so the camera has to leave them before it goes away.
  Unlist(this);  // normally gone already through OnDisable
  targetTexture_ = nullptr;
  Behaviour::OnDeath();
}

}  // namespace engine
