#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/ButtonClickedEvent.h"
#include "engine/ui/Selectable.h"

namespace engine {

// A control that raises onClick when clicked. A click counts only while
// the button is active, enabled and interactable. The pointer layer calls
// OnPointerClick; tests and scripts may call Press directly.
class Button : public Selectable {
  ENGINE_OBJECT(Button, Selectable)

 public:
  Button();
  ~Button() override;

  ButtonClickedEvent* onClick() const noexcept { return onClick_.get(); }
  // nullptr gives an empty event (the button always has one).
  void setOnClick(ButtonClickedEvent* event);

  // Raises onClick if the button is active and interactable; answers whether it did.
  bool Press();
  // A primary-button click that the pointer layer routed to this object.
  void OnPointerClick() { Press(); }

 protected:
  void OnDeath() override;

 private:
  Ref<ButtonClickedEvent> onClick_;
};

}  // namespace engine
