#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/navigation/NavMeshSurface.h"

// Rebuilds the navigation-mesh surface on its own object when scripts ask.
class RuntimeBake : public engine::Behaviour {
  ENGINE_OBJECT(RuntimeBake, engine::Behaviour)

 public:
  RuntimeBake() = default;
  std::uint32_t UsedHooks() const override { return engine::FrameHooks::None; }
  void Awake() override;

  // Logs "RuntimeBake Bake" and rebuilds the surface's mesh now.
  void Bake();

  engine::Ref<engine::NavMeshSurface> surface;
};
