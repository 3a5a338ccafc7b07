#pragma once

#include "engine/core/Behaviour.h"

namespace Velmora::Isometric {

// Base of the world kit's sprite components; no behaviour of its own.
// Takes no per-frame hooks: a derived class that adds Update or LateUpdate
// must override UsedHooks too.
class IsoTransform : public engine::Behaviour {
  ENGINE_OBJECT(IsoTransform, engine::Behaviour)

 public:
  IsoTransform() = default;
  std::uint32_t UsedHooks() const override { return engine::FrameHooks::None; }
};

}  // namespace Velmora::Isometric
