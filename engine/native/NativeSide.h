#pragma once

#include <string_view>

#include "engine/native/NativeCall.h"
#include "engine/native/NativeResult.h"

namespace engine {

class NativeObject;

// The application's native part as the bridge sees it: classes found by
// name and methods called on its objects. On a device this is the platform's
// runtime; on desktop DesktopNativeSide stands in. Calls may come from any
// thread; the side answers on the calling thread.
class NativeSide {
 public:
  virtual ~NativeSide() = default;

  // A class handle (NativeObject with isClass()) or a failure.
  virtual NativeResult FindClass(std::string_view className) = 0;
  // Runs `call` on `target`, an object or class this side handed out.
  virtual NativeResult Invoke(const NativeObject& target, const NativeCall& call) = 0;
};

}  // namespace engine
