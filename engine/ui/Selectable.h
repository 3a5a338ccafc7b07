#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"

namespace engine {

// Base of the controls a pointer can operate (buttons now; toggles, sliders
// and scroll bars later). A control reacts only while it is active, enabled
// and interactable.
class Selectable : public Behaviour {
  ENGINE_OBJECT(Selectable, Behaviour)

 public:
  ~Selectable() override;

  std::uint32_t UsedHooks() const override { return FrameHooks::None; }

  bool interactable() const noexcept { return interactable_; }
  void setInteractable(bool interactable) noexcept { interactable_ = interactable; }
  // interactable (and, once canvas groups exist, allowed by them).
  virtual bool IsInteractable() const noexcept { return interactable_; }
  // On an active object and enabled.
  bool IsActive() const noexcept { return isActiveAndEnabled(); }

 protected:
  Selectable();

 private:
  bool interactable_ = true;
};

}  // namespace engine
