/*
 * Installs or removes the desktop bridge, ad layer and crash reporter together, building all three
 * from the same settings.
 */
#include "engine/native/DesktopNativeServices.h"

#include <memory>

#include "engine/native/AdMediation.h"
#include "engine/native/CrashReporting.h"
#include "engine/native/DesktopAdMediation.h"
#include "engine/native/DesktopCrashReporting.h"
#include "engine/native/DesktopNativeSide.h"
#include "engine/native/NativeBridge.h"

namespace engine {

void DesktopNativeServices::Install(const DesktopNativeSettings& settings) {
  NativeBridge::Install(DesktopNativeSide::Create(settings));
  AdMediation::Install(std::make_shared<DesktopAdMediation>(settings));
  CrashReporting::Install(std::make_shared<DesktopCrashReporting>(settings.maxCrashReports));
}

void DesktopNativeServices::Uninstall() {
  NativeBridge::Uninstall();
  // Null only empties the slot: the next Current() creates a default-built layer, without the
  // settings given to Install. The crash reporter behaves likewise.
  AdMediation::Install(nullptr);
  CrashReporting::Install(nullptr);
}

}  // namespace engine
