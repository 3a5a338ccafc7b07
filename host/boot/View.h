#pragma once

#include "host/boot/Base.h"
#include "host/boot/IView.h"

namespace Corvane {

// Base view: hears nothing.
class View : public Base, public IView {
  ENGINE_OBJECT(Corvane::View, Corvane::Base)

 public:
  void OnMessage(const IMessageLua& /*message*/) override {}
  std::uint32_t UsedHooks() const override { return 0; }
};

}  // namespace Corvane
