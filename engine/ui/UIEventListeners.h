#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Callback.h"
#include "engine/reflect/ScriptCallable.h"

namespace engine {

// The run-time listeners of a UI event (a button's click, later a toggle's
// change): called in the order added; a listener added during an Invoke
// waits for the next one, one removed during it is not called again.
// Script functions are matched on removal by the script callable they came
// in; host listeners are removed by the token AddListener answered.
template <class... Args>
class UIEventListeners {
 public:
  using Token = typename Event<Args...>::Token;

  Token Add(Callback<void(Args...)> listener) {
    if (!listener) return 0;
    ScriptCallable* script = listener.script();
    const Token token = event_.Add([listener = std::move(listener)](Args... args) { listener(args...); });
    entries_.push_back({token, Ref<ScriptCallable>(script)});
    return token;
  }

  // Removes the first listener that wraps the same script function.
  bool Remove(const Callback<void(Args...)>& listener) {
    ScriptCallable* script = listener.script();
    if (script == nullptr) return false;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->script != nullptr && it->script->SameFunction(*script)) return RemoveAt(it);
    }
    return false;
  }

  bool Remove(Token token) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->token == token) return RemoveAt(it);
    return false;
  }

  void Clear() {
    event_.Clear();
    entries_.clear();
  }

  int count() const noexcept { return static_cast<int>(entries_.size()); }

  void Invoke(const Args&... args) const { event_.Invoke(args...); }

 private:
  struct Entry {
    Token token;
    Ref<ScriptCallable> script;
  };
  bool RemoveAt(typename std::vector<Entry>::iterator it) {
    event_.Remove(it->token);
    entries_.erase(it);
    return true;
  }

  Event<Args...> event_;
  std::vector<Entry> entries_;
};

}  // namespace engine
