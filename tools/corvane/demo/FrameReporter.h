#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace corvane {

// Logs the frame loop's progress every `interval` seconds: frame count,
// scaled time, and the rotation of the `watch` object. With `quitAfter` > 0
// it asks the application to quit once that much time has passed.
class FrameReporter : public engine::Behaviour {
  ENGINE_OBJECT(FrameReporter, engine::Behaviour)

 public:
  std::uint32_t UsedHooks() const override { return engine::DetectFrameHooks<FrameReporter>(); }
  void Start() override;
  void Update() override;
  void OnApplicationQuit() override;

  float interval = 1.0f;
  float quitAfter = 0.0f;
  engine::Ref<engine::GameObject> watch;

 private:
  void Report(const char* what) const;
  float nextReport_ = 0.0f;
  bool quitAsked_ = false;
};

}  // namespace corvane
