#pragma once

#include <span>
#include <string_view>

#include "engine/native/NativeType.h"
#include "engine/native/NativeValue.h"

namespace engine {

// One call into the native side: the method's name, whether it is static,
// its arguments in order and the result kind the caller expects.
struct NativeCall {
  std::string_view method;
  std::span<const NativeValue> args;
  NativeType result = NativeType::Void;
  bool isStatic = false;
};

}  // namespace engine
