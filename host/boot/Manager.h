#pragma once

#include "host/boot/Base.h"

namespace Corvane {

// Base of the managers; its frame hooks do nothing, so it asks for none.
class Manager : public Base {
  ENGINE_OBJECT(Corvane::Manager, Corvane::Base)

 public:
  std::uint32_t UsedHooks() const override { return 0; }
};

}  // namespace Corvane
