#pragma once

#include "engine/core/Behaviour.h"

namespace Corvane {

// The boot component: starts the registry on its first frame.
class Main : public engine::Behaviour {
  ENGINE_OBJECT(Corvane::Main, engine::Behaviour)

 public:
  void Start() override;
  std::uint32_t UsedHooks() const override { return 0; }
};

}  // namespace Corvane
