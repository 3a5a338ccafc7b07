#pragma once

#include <string>

#include "engine/native/NativeValue.h"

namespace engine {

// What a native call answers: a value, or the failure the native side
// raised (unknown class or method, wrong signature, a side that is gone).
// Failures are values, never exceptions; the caller decides how to surface
// them (the host's bridge turns them into script errors).
struct NativeResult {
  bool ok = true;
  NativeValue value;
  std::string error;

  static NativeResult Success(NativeValue value = {}) { return NativeResult{true, std::move(value), {}}; }
  static NativeResult Failure(std::string error) { return NativeResult{false, {}, std::move(error)}; }
};

}  // namespace engine
