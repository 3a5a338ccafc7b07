/*
 * Publishes the native object handle and the desktop automation entry points to scripts through
 * the type registry. The automation functions hold no state: each one asks for the installed
 * desktop native side at the moment of the call and forwards to it, or logs a warning when there
 * is none. Registration runs after that of the engine types, and the registry is sealed last.
 */
#include "engine/native/NativeTypes.h"

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Debug.h"
#include "engine/native/DesktopNativeSide.h"
#include "engine/native/NativeObject.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {
namespace {

constexpr const char* kModule = "Engine";

// Tag type of the automation entry's static class.
struct DesktopNativeAutomation {};

// The shared pointer keeps the side alive until the forwarded call has returned. The entry name
// serves only the warning.
std::shared_ptr<DesktopNativeSide> Side(const char* entry) {
  std::shared_ptr<DesktopNativeSide> side = DesktopNativeSide::Installed();
  if (!side) Debug::LogWarning(std::string("DesktopNativeSide.") + entry + ": no desktop native side is installed");
  return side;
}

void SendMessageToLua(int id, std::string_view message) {
  if (auto side = Side("SendMessageToLua")) side->SendMessageToLua(id, std::string(message));
}
void CallCScriptFunc(int id, std::string_view message) {
  if (auto side = Side("CallCScriptFunc")) side->CallCScriptFunc(id, std::string(message));
}
void ReleaseFunction(int id) {
  if (auto side = Side("ReleaseFunction")) side->ReleaseFunction(id);
}
void Flush() {
  if (auto side = Side("Flush")) side->Flush();
}
int CallCount(std::string_view target, std::string_view method) {
  auto side = Side("CallCount");
  // 0 stands both for no answered call and for no installed side; only the logged warning tells
  // them apart.
  return side ? side->CallCount(target, method) : 0;
}

}  // namespace

void RegisterNativeTypes(TypeRegistry& registry) {
  registry.Class<NativeObject>(kModule, "NativeObject", {.doc = "A handle naming a native object or class"})
      .Property<&NativeObject::className>("className", {.doc = "The native class or plug-in name"})
      .Property<&NativeObject::isClass>("isClass", {.doc = "true: takes static calls only"});
  registry
      .StaticClass<DesktopNativeAutomation>(kModule, "DesktopNativeSide",
                                            "Makes the desktop native side call the message callback from its thread")
      .Static<&SendMessageToLua>("SendMessageToLua")
      .Static<&CallCScriptFunc>("CallCScriptFunc")
      .Static<&ReleaseFunction>("ReleaseFunction")
      .Static<&Flush>("Flush", {.doc = "Waits until every message sent so far was delivered"})
      .Static<&CallCount>("CallCount", {.doc = "Calls of target.method the native side answered"});
}

void EnsureNativeTypesRegistered() {
  // The initialiser of a local static runs once, and concurrent first callers wait for it, so
  // repeated calls do not register the types again.
  static const bool once = [] {
    EnsureEngineTypesRegistered();
    RegisterNativeTypes(TypeRegistry::Global());
    return true;
  }();
  (void)once;
  // This stands outside the once block, so every call seals again and logs whatever problems
  // Seal() returns.
  for (const std::string& problem : TypeRegistry::Global().Seal()) Debug::LogError("type registry: " + problem);
}

}  // namespace engine
