#include "engine/ui/ButtonClickedEvent.h"

namespace engine {

void ButtonClickedEvent::Invoke() {
  Ref<ButtonClickedEvent> keep(this);
  const std::vector<Ref<PersistentCall>> calls = calls_;  // a call may edit the list
  for (const Ref<PersistentCall>& call : calls)
    if (call != nullptr) call->Invoke();
  listeners_.Invoke();
}

void ButtonClickedEvent::OnDeath() {
  listeners_.Clear();
  calls_.clear();
}

}  // namespace engine
