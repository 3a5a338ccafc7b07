#pragma once

#include "engine/core/Behaviour.h"

namespace Velmora::Util {

// The world kit's plain component base. Editor builds hang method buttons
// on it; at run time it adds nothing, so it uses no frame hooks of its own.
class MethodBTN : public engine::Behaviour {
  ENGINE_OBJECT(MethodBTN, engine::Behaviour)

 public:
  std::uint32_t UsedHooks() const override { return engine::FrameHooks::None; }
};

}  // namespace Velmora::Util
