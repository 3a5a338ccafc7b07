#pragma once

#include "engine/core/Behaviour.h"
#include "engine/math/Vector3.h"

namespace corvane {

// Turns its object about `axis` at `degreesPerSecond` of scaled time: the
// demo's visible proof that Update runs every frame with the frame's delta.
class Spinner : public engine::Behaviour {
  ENGINE_OBJECT(Spinner, engine::Behaviour)

 public:
  std::uint32_t UsedHooks() const override { return engine::DetectFrameHooks<Spinner>(); }
  void Update() override;

  float degreesPerSecond = 90.0f;
  engine::Vector3 axis = engine::Vector3(0.0f, 1.0f, 0.0f);
};

}  // namespace corvane
