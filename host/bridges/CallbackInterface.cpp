/*
 * Connects tween callbacks to one shared script function. The Tween_ methods attach closures that
 * hold an id; when the tween library runs one, Fire passes the id to m_tweenCallback, or drops it
 * while that is empty.
 */
#include "host/bridges/CallbackInterface.h"

#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenEvent.h"

namespace Core::Utils {

void CallbackInterface::SetTweenCall(cbFunc func) { m_tweenCallback = std::move(func); }

void CallbackInterface::Fire(const std::string& callbackid) {
  if (!m_tweenCallback) return;
  const cbFunc keep = m_tweenCallback;  // the function may replace itself
  keep(callbackid);
}

void CallbackInterface::Tween_Seq_AppendCallback(engine::Sequence* seq, std::string_view callbackid) {
  if (seq == nullptr) return;
  // The closure owns its copy of the id, since the caller's view may be gone when it runs.
  seq->AppendCallback([id = std::string(callbackid)] { Fire(id); });
}

bool CallbackInterface::Tween_Tweener_On(int type, engine::Tween* tween, std::string_view callbackid) {
  if (tween == nullptr || type < 1 || type > engine::kTweenEventCount) return false;
  return tween->On(static_cast<engine::TweenEvent>(type), [id = std::string(callbackid)] { Fire(id); });
}

}  // namespace Core::Utils
