/*
 * Turns an object to match the main camera's orientation through a pre-render handler that lives
 * from OnEnable to OnDisable. The offset is tried at enable and again at each pre-render until a
 * main camera takes it.
 */
#include "host/scene_utils/Billboard.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace Velmora::Util {

void Billboard::OnEnable() {
  offsetPending_ = true;
  TryApplyPendingOffset(engine::Camera::main());
  // Token 0 means not hooked, so a repeated enable can't add a second handler. The handler
  // captures `this` and must be removed before the object goes.
  if (preRenderToken_ == 0)
    preRenderToken_ = engine::Camera::onPreRender().Add([this](engine::Camera* camera) { OnCameraPreRender(camera); });
}

void Billboard::OnDisable() {
  offsetPending_ = false;
  if (preRenderToken_ != 0) engine::Camera::onPreRender().Remove(preRenderToken_);
  preRenderToken_ = 0;
}

void Billboard::OnCameraPreRender(engine::Camera* /*camera*/) {
  // Every camera's turn faces the main camera's way, so all views agree.
  engine::Camera* main = engine::Camera::main();
  if (main == nullptr) return;
  TryApplyPendingOffset(main);
  const engine::Transform* view = main->transform();
  ApplyFacing(view->forward(), view->up());
}

void Billboard::TryApplyPendingOffset(engine::Camera* main) {
  if (!offsetPending_ || main == nullptr) return;
  offsetPending_ = false;
  ApplyOffset(main->transform()->forward());
}

void Billboard::ApplyOffset(const engine::Vector3& cameraForward) {
  engine::Transform* t = transform();
  if (t == nullptr) return;
  // Steps add up: with an offset of 0.5, two enables move the object 1.0 in total.
  t->setPosition(t->position() + cameraForward.normalized() * _fOffsetFromCam);
}

void Billboard::ApplyFacing(const engine::Vector3& cameraForward, const engine::Vector3& cameraUp) {
  engine::Transform* t = transform();
  if (t == nullptr) return;
  // Aiming from its own position makes the rotation independent of where the camera stands.
  t->LookAt(t->position() + cameraForward, cameraUp);
}

}  // namespace Velmora::Util
