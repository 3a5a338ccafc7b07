#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "engine/reflect/Converter.h"
#include "engine/reflect/ValueArgReader.h"
#include "engine/reflect/ValueResultWriter.h"

namespace engine {

// Holder for a field or parameter of callback type: either a host callable
// or a script callable (kept alive by reference; replacing or clearing the
// holder releases it). Invoking an empty holder does nothing and yields R{}.
template <class R, class... Args>
class Callback<R(Args...)> {
 public:
  using Result = R;

  Callback() = default;
  Callback(std::nullptr_t) {}
  explicit Callback(Ref<ScriptCallable> script) : script_(std::move(script)) {}
  template <class F, class = std::enable_if_t<std::is_invocable_r_v<R, F&, Args...> &&
                                              !std::is_same_v<std::decay_t<F>, Callback>>>
  Callback(F&& native) : native_(std::forward<F>(native)) {}

  explicit operator bool() const noexcept { return script_ != nullptr || static_cast<bool>(native_); }
  bool isScript() const noexcept { return script_ != nullptr; }
  ScriptCallable* script() const noexcept { return script_.get(); }

  void Clear() noexcept {
    script_ = nullptr;
    native_ = nullptr;
  }

  // Calls the callable; a failed script call yields R{} (the script layer
  // has reported the error already).
  R operator()(Args... args) const {
    if constexpr (std::is_void_v<R>) {
      TryInvoke(nullptr, std::forward<Args>(args)...);
    } else {
      R result{};
      TryInvoke(&result, std::forward<Args>(args)...);
      return result;
    }
  }

  // Returns false when empty or when the script call failed or returned a
  // value that does not convert to R. `result` may be null.
  bool TryInvoke(std::conditional_t<std::is_void_v<R>, void, R>* result, Args... args) const {
    if (native_) {
      if constexpr (std::is_void_v<R>) {
        native_(std::forward<Args>(args)...);
      } else if (result != nullptr) {
        *result = native_(std::forward<Args>(args)...);
      } else {
        native_(std::forward<Args>(args)...);
      }
      return true;
    }
    if (script_ == nullptr) return false;
    Ref<ScriptCallable> keep = script_;  // the call may replace this holder
    // Each converter writes exactly one value, so the written values are the arguments.
    ValueResultWriter values;
    values.values().reserve(sizeof...(Args));
    (Converter<Bare<Args>>::Write(values, args), ...);
    ValueArgReader in(values.values());
    ValueResultWriter results;
    if (!keep->Invoke(in, results)) return false;
    if constexpr (!std::is_void_v<R>) {
      ValueArgReader back(results.values());
      typename Converter<Bare<R>>::Storage storage{};
      if (!Converter<Bare<R>>::Read(back, 0, storage)) return false;
      if (result != nullptr) *result = Converter<Bare<R>>::Pass(storage);
    }
    return true;
  }

 private:
  std::function<R(Args...)> native_;
  Ref<ScriptCallable> script_;
};

}  // namespace engine
