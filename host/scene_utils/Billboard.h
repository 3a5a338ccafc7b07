#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/math/Vector3.h"

namespace engine {
class Camera;
}

namespace Velmora::Util {

// Keeps its object facing the same way as the main camera.
//
// Each time it is enabled it steps `_fOffsetFromCam` along the main camera's
// forward axis and hooks into every camera's pre-render, where it looks at
// its position + the main camera's forward with the main camera's up as up.
// Disabling unhooks it. Enabled while there is no main camera yet (a scene
// whose camera loads after the billboard), the offset waits for the first
// pre-render that finds one.
class Billboard : public engine::Behaviour {
  ENGINE_OBJECT(Billboard, engine::Behaviour)

 public:
  float _fOffsetFromCam = 0.0f;

  std::uint32_t UsedHooks() const override { return engine::FrameHooks::None; }

  void OnEnable() override;
  void OnDisable() override;

  // The enable step: move by _fOffsetFromCam along the camera's forward.
  void ApplyOffset(const engine::Vector3& cameraForward);
  // The pre-render step: face along the camera's forward, its up as up.
  void ApplyFacing(const engine::Vector3& cameraForward, const engine::Vector3& cameraUp);

 private:
  // Any camera's pre-render: face the way the main camera faces.
  void OnCameraPreRender(engine::Camera* camera);

  // Applies the offset once per enable, as soon as a main camera exists.
  void TryApplyPendingOffset(engine::Camera* main);

  engine::Event<engine::Camera*>::Token preRenderToken_ = 0;
  bool offsetPending_ = false;
};

}  // namespace Velmora::Util
