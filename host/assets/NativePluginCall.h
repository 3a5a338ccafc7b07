#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/native/NativeValue.h"

namespace VeViruzirudo {

// A string-answering call on one plug-in of the Android bridge, made straight
// on engine/native: the bridge classes of host/bridges sit above this library.
class NativePluginCall {
 public:
  NativePluginCall() = delete;

  // The bridge class host/bridges opens too (JavaInterface::kBridgeClass).
  static constexpr const char* kBridgeClass = "com.corvane.bridge.NativeBridge";

  // The plug-in's answer; none for a null string or a failed call (logged).
  static std::optional<std::string> CallRetStr(std::string_view plugin, std::string_view method,
                                               std::span<const engine::NativeValue> args = {});
};

}  // namespace VeViruzirudo
