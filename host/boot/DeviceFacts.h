#pragma once

namespace Corvane {

// Device facts the boot layer needs before the native bridge exists. The
// runner (device profile "isSupport64") or the native bridge sets them.
class DeviceFacts {
 public:
  // Whether an Android device runs 64-bit code; true until told otherwise.
  static bool supports64Bit();
  static void setSupports64Bit(bool value);
};

}  // namespace Corvane
