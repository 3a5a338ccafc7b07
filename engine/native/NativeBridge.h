#pragma once

#include <memory>
#include <string_view>

#include "engine/native/NativeResult.h"

namespace engine {

class NativeSide;

// The process's native side. Nothing is installed on a plain desktop or iOS
// run, so every lookup fails the way a call into a missing runtime does; the
// runner installs DesktopNativeSide when it emulates an Android device.
class NativeBridge {
 public:
  NativeBridge() = delete;

  static void Install(std::shared_ptr<NativeSide> side);
  // Drops the installed side. Handles it gave out fail from then on once
  // nothing else holds the side.
  static void Uninstall();
  static std::shared_ptr<NativeSide> Installed();

  // A class handle from the installed side, or a failure.
  static NativeResult FindClass(std::string_view className);
};

}  // namespace engine
