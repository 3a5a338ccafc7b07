#pragma once

#include <optional>
#include <string>

namespace engine {

// The three calls of the native message-callback interface.
enum class NativeMessageKind { SendMessageToLua, CallCScriptFunc, ReleaseFunction };

constexpr const char* NativeMessageKindName(NativeMessageKind kind) {
  switch (kind) {
    case NativeMessageKind::SendMessageToLua: return "sendMessageToLua";
    case NativeMessageKind::CallCScriptFunc: return "callCScriptFunc";
    case NativeMessageKind::ReleaseFunction: return "releaseFunction";
  }
  return "?";
}

// One call the native side makes on the message callback; `message` is
// unused by releaseFunction and may be null for the others.
struct NativeMessage {
  NativeMessageKind kind = NativeMessageKind::SendMessageToLua;
  int id = 0;
  std::optional<std::string> message;
};

}  // namespace engine
