#pragma once

#include <optional>
#include <string_view>

#include "engine/core/Object.h"

namespace engine {

// The interface the native side calls back through, handed over with the
// bridge's "setMessageCallback". Its methods run on the native side's own
// thread, never on the main thread: implementations queue what they get and
// hand it to the main thread. A message may be null (std::nullopt).
//
// The native side holds its callback lock while one of these runs, so an
// implementation must not wait for anything the main thread holds while it
// calls into the bridge (take your own lock only to queue, and on the main
// thread swap the queue out before handling it).
class NativeMessageCallback : public Object {
  ENGINE_OBJECT(NativeMessageCallback, Object)

 public:
  virtual void sendMessageToLua(int hashCode, std::optional<std::string_view> message) = 0;
  virtual void callCScriptFunc(int hashCode, std::optional<std::string_view> message) = 0;
  virtual void releaseFunction(int hashCode) = 0;

 protected:
  NativeMessageCallback() = default;
};

}  // namespace engine
