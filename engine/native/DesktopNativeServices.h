#pragma once

#include "engine/native/DesktopNativeSettings.h"

namespace engine {

// Sets up everything native a desktop run emulating a device needs, from
// one device profile's settings: the desktop native side (installed into
// NativeBridge), the ad-mediation stand-in and the crash-reporting
// stand-in. Call on the main thread before the first frame; Uninstall
// before the process ends so the native thread stops.
class DesktopNativeServices {
 public:
  DesktopNativeServices() = delete;
  static void Install(const DesktopNativeSettings& settings);
  static void Uninstall();
};

}  // namespace engine
