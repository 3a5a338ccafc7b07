/*
 * Keeps one script callback per event key and runs it when the native side reports that event. The
 * Wrap methods store the callback through Record and, where there is a matching native operation,
 * then start it; TriggerEvent later looks the callback up by key. The table is static and has no
 * lock, so recording and triggering belong on the main thread.
 */
#include "host/bridges/OCInterface.h"

#include <stdexcept>

#include "engine/core/Debug.h"

namespace Corvane {
namespace {

[[noreturn]] void MissingNative(const char* function) {
  throw std::runtime_error(std::string("OCInterface.") + function +
                           ": no iOS native side in this build (missing native method " + function + ")");
}

}  // namespace

const char* OCEventKeyName(OCEventKey key) {
  switch (key) {
    case OCEventKey::chooseImg: return "chooseImg";
    case OCEventKey::ori: return "ori";
    case OCEventKey::xxlogin: return "xxlogin";
    case OCEventKey::xxsetlogincb: return "xxsetlogincb";
    case OCEventKey::xxinitcb: return "xxinitcb";
    case OCEventKey::share: return "share";
  }
  // Reached when an integer outside the listed keys was cast to the enum, for example 5.
  return "?";
}

void OCInterface::init() {
  engine::Debug::Log("OCInterface init!");
  initOCCallback();
}

void OCInterface::xxShareImageToVX(std::string_view /*info*/) { MissingNative("xxShareImageToVX"); }
void OCInterface::xxShareweChatContent(std::string_view /*info*/) { MissingNative("xxShareweChatContent"); }

// A key holds one callback: recording again replaces the former one.
void OCInterface::Record(OCEventKey key, OCFunc func) {
  m_callbackDict[key] = std::move(func);
  engine::Debug::Log(std::string("checkRecordEvent") + OCEventKeyName(key));
}

// Records first, then starts the operation, so an answer raised during the call already finds its
// callback. The login, logout and share wrappers keep the same order.
void OCInterface::chooseImageWrap(bool useCrop, OCFunc func) {
  engine::Debug::Log("chooseImageWrap");
  Record(OCEventKey::chooseImg, std::move(func));
  chooseImage(useCrop);
}
void OCInterface::xxloginWrap(OCFunc func) {
  Record(OCEventKey::xxlogin, std::move(func));
  xxlogin();
}
void OCInterface::xxsetLogoutCallbackWrap(OCFunc func) {
  Record(OCEventKey::xxsetlogincb, std::move(func));
  xxsetLogoutCallback();
}
void OCInterface::wxshareWrap(std::string_view info, OCFunc func) {
  Record(OCEventKey::share, std::move(func));
  wechatShare(info);
}
// This one and xxinitCBWrap start nothing; they just wait for the event.
void OCInterface::registerOriWrap(OCFunc func) { Record(OCEventKey::ori, std::move(func)); }
void OCInterface::xxinitCBWrap(OCFunc func) { Record(OCEventKey::xxinitcb, std::move(func)); }

void OCInterface::TriggerEvent(OCEventKey key, std::string_view param) {
  auto it = m_callbackDict.find(key);
  // find is used rather than [], which would add an empty entry for an unknown key. An empty
  // recorded function is skipped as well.
  if (it == m_callbackDict.end() || !it->second) return;
  engine::Debug::Log(std::string("checkTriggerEvent") + OCEventKeyName(key));
  const OCFunc keep = it->second;  // the callback may record another
  keep(std::string(param));
}

}  // namespace Corvane
