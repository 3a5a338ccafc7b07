#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Callback.h"
#include "engine/ui/PersistentCall.h"
#include "engine/ui/UIEventListeners.h"

namespace engine {

// A button's click: the calls set up in its document (persistent, copied
// with the button), then the listeners added at run time (not copied), in
// the order added. A record.
class ButtonClickedEvent : public Object {
  ENGINE_OBJECT(ButtonClickedEvent, Object)

 public:
  using Token = UIEventListeners<>::Token;

  ButtonClickedEvent() = default;

  Token AddListener(Callback<void()> listener) { return listeners_.Add(std::move(listener)); }
  // A script function is matched by the callable it came in.
  bool RemoveListener(const Callback<void()>& listener) { return listeners_.Remove(listener); }
  bool RemoveListener(Token token) { return listeners_.Remove(token); }
  // Forgets the run-time listeners; persistent calls stay.
  void RemoveAllListeners() { listeners_.Clear(); }
  int listenerCount() const noexcept { return listeners_.count(); }

  const std::vector<Ref<PersistentCall>>& persistentCalls() const noexcept { return calls_; }
  void setPersistentCalls(std::vector<Ref<PersistentCall>> calls) { calls_ = std::move(calls); }
  int GetPersistentEventCount() const noexcept { return static_cast<int>(calls_.size()); }

  void Invoke();

 protected:
  void OnDeath() override;

 private:
  UIEventListeners<> listeners_;
  std::vector<Ref<PersistentCall>> calls_;
};

}  // namespace engine
