#pragma once

#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/reflect/Callback.h"

namespace engine {
class Sequence;
class Tween;
}  // namespace engine

namespace Core::Utils {

// Routes the tween library's callback points and events to one script
// function, which receives the callback id given when the point was made.
class CallbackInterface final : public engine::Object {
  ENGINE_OBJECT(CallbackInterface, engine::Object)

 public:
  using cbFunc = engine::Callback<void(std::string)>;

  CallbackInterface() = default;

  static void SetTweenCall(cbFunc func);
  // A callback point at the end of `seq` that passes `callbackid` on.
  static void Tween_Seq_AppendCallback(engine::Sequence* seq, std::string_view callbackid);
  // 1 completion, 2 kill, 3 play, 4 pause, 5 rewind, 6 start, 7 each loop
  // step, 8 every update; other types attach nothing (false).
  static bool Tween_Tweener_On(int type, engine::Tween* tween, std::string_view callbackid);

  // Looked up when a callback fires, so a later SetTweenCall takes over.
  inline static cbFunc m_tweenCallback;

 private:
  static void Fire(const std::string& callbackid);
};

}  // namespace Core::Utils
