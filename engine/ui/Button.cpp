/*
 * Holds a click event and invokes it only while the button is active and interactable, releasing
 * it on death.
 */
#include "engine/ui/Button.h"

namespace engine {

Button::Button() : onClick_(new ButtonClickedEvent()) {}
Button::~Button() = default;

void Button::setOnClick(ButtonClickedEvent* event) {
  onClick_ = event != nullptr ? Ref<ButtonClickedEvent>(event) : Ref<ButtonClickedEvent>(new ButtonClickedEvent());
}

bool Button::Press() {
  if (!IsActive() || !IsInteractable()) return false;
  Ref<ButtonClickedEvent> event = onClick_;  // a listener may replace or destroy the button
  event->Invoke();
  return true;
}

void Button::OnDeath() {
  // Other holders may keep the event alive after the button lets go, so its run-time listeners are
  // cleared first.
  if (onClick_ != nullptr) onClick_->RemoveAllListeners();
  onClick_ = nullptr;
  Selectable::OnDeath();
}

}  // namespace engine
