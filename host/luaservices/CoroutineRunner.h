#pragma once

#include "engine/core/Behaviour.h"

namespace Corvane {

// The component CoroutineManager runs its routines on (no hooks of its own).
class CoroutineRunner : public engine::Behaviour {
  ENGINE_OBJECT(CoroutineRunner, engine::Behaviour)

 public:
  CoroutineRunner() = default;
  std::uint32_t UsedHooks() const override { return engine::FrameHooks::None; }
};

}  // namespace Corvane
