#pragma once

#include "engine/core/Behaviour.h"

namespace Corvane {

// Opens the Android bridge when created (kept alive across scene loads) and
// delivers the native side's queued messages once per frame, on the main
// thread.
class SdkManager final : public engine::Behaviour {
  ENGINE_OBJECT(SdkManager, engine::Behaviour)

 public:
  std::uint32_t UsedHooks() const override { return engine::DetectFrameHooks<SdkManager>(); }
  void Awake() override;
  void Update() override;
};

}  // namespace Corvane
