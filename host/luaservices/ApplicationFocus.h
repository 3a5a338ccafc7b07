#pragma once

#include "engine/core/Behaviour.h"

// Sends APP_FOCUS_ON / APP_FOCUS_OFF to Lua on every focus change.
class ApplicationFocus : public engine::Behaviour {
  ENGINE_OBJECT(ApplicationFocus, engine::Behaviour)

 public:
  ApplicationFocus() = default;
  std::uint32_t UsedHooks() const override { return engine::FrameHooks::None; }
  void OnApplicationFocus(bool focused) override;
};
