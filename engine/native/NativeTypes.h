#pragma once

namespace engine {

class TypeRegistry;

// Registers for scripts (module "Engine"): NativeObject (read-only
// className, isClass) and the static class DesktopNativeSide, the
// automation entry that makes the desktop native side send
// SendMessageToLua(id, message), CallCScriptFunc(id, message) and
// ReleaseFunction(id) from its thread, plus Flush() and CallCount(target,
// method). Without a desktop side they log a warning and do nothing.
void RegisterNativeTypes(TypeRegistry& registry);

// EnsureEngineTypesRegistered(), then RegisterNativeTypes into
// TypeRegistry::Global() once, then seals.
void EnsureNativeTypesRegistered();

}  // namespace engine
