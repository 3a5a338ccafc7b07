#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"
#include "engine/render/RenderTexture.h"

namespace engine {

class SpriteDrawList;

// What a camera clears its target with before drawing.
enum class CameraClearFlags : int {
  Skybox = 1,
  SolidColor = 2,
  Depth = 3,
  Nothing = 4,
};

// A view into the scene: projection settings, draw order, culling mask and
// clear settings, its target (the screen or a render texture), the point
// conversions between world, viewport and screen, and the per-camera render
// notices. Drawing goes through the installed RenderDevice.
//
// The camera sits at its transform's world position and looks along its
// forward (+z), its up as up; the transform's scale is ignored. Screen
// points are pixels from the bottom-left of the screen with z the distance
// in world units in front of the camera (along its forward); viewport
// points are the same normalised to the camera's rect (0..1).
//
// Each frame, in the Render phase, every enabled camera in `allCameras()`
// order (ascending depth) raises onPreCull, culls and sorts its renderers,
// raises onPreRender, clears and draws, and raises onPostRender; behaviours
// on the camera's own object also get OnPreCull and OnPostRender. A camera whose turn has begun raises all three even if a
// handler disables it meanwhile, so paired set-up / restore hooks stay
// balanced.
class Camera : public Behaviour {
  ENGINE_OBJECT(Camera, Behaviour)

 public:
  static constexpr const char* kMainCameraTag = "MainCamera";

  Camera();
  ~Camera() override;

  std::uint32_t UsedHooks() const override { return FrameHooks::None; }

  bool orthographic() const noexcept { return orthographic_; }
  void setOrthographic(bool orthographic) noexcept { orthographic_ = orthographic; }
  // Half the view's height in world units (orthographic cameras).
  float orthographicSize() const noexcept { return orthographicSize_; }
  void setOrthographicSize(float size) noexcept { orthographicSize_ = size; }
  // Vertical field of view in degrees, kept within 0.00001..179.
  float fieldOfView() const noexcept { return fieldOfView_; }
  void setFieldOfView(float degrees) noexcept;
  float nearClipPlane() const noexcept { return nearClipPlane_; }
  void setNearClipPlane(float distance) noexcept { nearClipPlane_ = distance; }
  float farClipPlane() const noexcept { return farClipPlane_; }
  void setFarClipPlane(float distance) noexcept { farClipPlane_ = distance; }

  // Draw order: lower depths render first (and are drawn over by higher ones).
  float depth() const noexcept { return depth_; }
  void setDepth(float depth);
  // Layers this camera draws (bit per layer; -1 is everything).
  int cullingMask() const noexcept { return cullingMask_; }
  void setCullingMask(int mask) noexcept { cullingMask_ = mask; }
  const Color& backgroundColor() const noexcept { return backgroundColor_; }
  void setBackgroundColor(const Color& color) noexcept { backgroundColor_ = color; }
  CameraClearFlags clearFlags() const noexcept { return clearFlags_; }
  void setClearFlags(CameraClearFlags flags) noexcept { clearFlags_ = flags; }

  // Where the camera draws: a render texture, or the screen when null. The
  // rect, pixel rect and aspect then follow the texture's size.
  RenderTexture* targetTexture() const noexcept { return targetTexture_.get(); }
  void setTargetTexture(Ref<RenderTexture> texture) noexcept { targetTexture_ = std::move(texture); }

  // Draws this camera once, now, with its notices, whether or not it is
  // enabled (a camera that renders into a texture on demand is often kept
  // disabled). Ignored while this camera is already drawing.
  void Render();

  // Sprites, quads and draw calls of the camera's last draw.
  const SpriteDrawList* lastDrawList() const noexcept { return drawList_.get(); }

  // Normalised viewport on the target, (0, 0, 1, 1) for the whole screen.
  // Parts outside 0..1 are cut off when the pixel rect is computed.
  const Rect& rect() const noexcept { return rect_; }
  void setRect(const Rect& rect) noexcept { rect_ = rect; }
  // The viewport in the target's pixels (the screen's without a target).
  Rect pixelRect() const;
  void setPixelRect(const Rect& pixels);
  int pixelWidth() const;
  int pixelHeight() const;

  // Width / height of the view: pixelRect's unless set; ResetAspect goes
  // back to following the pixel rect.
  float aspect() const;
  void setAspect(float aspect) noexcept;
  void ResetAspect() noexcept { aspectSet_ = false; }

  // World to view space (looking down -z, the clip convention) and back.
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 cameraToWorldMatrix() const;
  Matrix4x4 projectionMatrix() const;

  // z below 0 is behind the camera (x and y come out mirrored, as the
  // projection does); a point in a perspective camera's own plane (z 0) has
  // no view position and answers the view's centre.
  Vector3 WorldToViewportPoint(const Vector3& position) const;
  Vector3 WorldToScreenPoint(const Vector3& position) const;
  // The point `z` units in front of the camera under the given view point.
  Vector3 ViewportToWorldPoint(const Vector3& position) const;
  Vector3 ScreenToWorldPoint(const Vector3& position) const;
  Vector3 ScreenToViewportPoint(const Vector3& position) const;
  Vector3 ViewportToScreenPoint(const Vector3& position) const;
  // From the near clip plane through the point (z ignored): perspective rays
  // spread from the camera, orthographic ones run along its forward.
  Ray ViewportPointToRay(const Vector3& position) const;
  Ray ScreenPointToRay(const Vector3& position) const;

  // The first enabled camera, in allCameras() order, whose object is tagged
  // "MainCamera"; nullptr when there is none.
  static Camera* main();
  // The enabled cameras (active and enabled in a loaded scene) by ascending
  // depth, equal depths in the order they were enabled.
  static std::vector<Camera*> allCameras();
  static int allCamerasCount();
  // The camera whose render notices are being raised; nullptr otherwise.
  static Camera* current();

  // Raised for each enabled camera, in the Render phase of every frame.
  static Event<Camera*>& onPreCull();
  static Event<Camera*>& onPreRender();
  static Event<Camera*>& onPostRender();

  void OnEnable() override;
  void OnDisable() override;

 protected:
  void OnDeath() override;

 private:
  friend struct CameraDrawing;

  Ref<RenderTexture> targetTexture_;
  std::unique_ptr<SpriteDrawList> drawList_;
  bool drawing_ = false;
  float orthographicSize_ = 5.0f;
  float fieldOfView_ = 60.0f;
  float nearClipPlane_ = 0.3f;
  float farClipPlane_ = 1000.0f;
  float depth_ = 0.0f;
  float aspect_ = 1.0f;
  Rect rect_{0, 0, 1, 1};
  Color backgroundColor_{0.19f, 0.3f, 0.47f, 0.0f};
  int cullingMask_ = -1;
  CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
  bool orthographic_ = false;
  bool aspectSet_ = false;
};

}  // namespace engine
