#pragma once

#include <span>

#include "engine/content/ScriptAsyncOperationHandle.h"
#include "engine/content/ScriptBundleRequestOptions.h"
#include "engine/content/ScriptDownloadStatus.h"
#include "engine/content/ScriptHash128.h"
#include "engine/content/ScriptResourceLocation.h"
#include "engine/content/ScriptSceneInstance.h"
#include "engine/reflect/ValueArgReader.h"
#include "engine/reflect/ValueResultWriter.h"

namespace engine {

class TypeRegistry;

// Registers the content types scripts see (module "Engine"): TextAsset,
// ContentBundle, DownloadHandlerContentBundle, the AsyncOperationStatus
// enumeration, AsyncOperationHandle, DownloadStatus, ResourceLocation,
// BundleRequestOptions, SceneInstance and Hash128. The value types among
// them cross inside the Script* objects included above, whose converters let
// any registered member take or answer AsyncOperationHandle, DownloadStatus,
// ResourceLocationPtr (and lists of them), SceneInstance or Hash128.
void RegisterContentTypes(TypeRegistry& registry);

// EnsureWebTypesRegistered() (web, render and engine types), then
// RegisterContentTypes into TypeRegistry::Global() once, then seals.
void EnsureContentTypesRegistered();

// A value of a registrable type as a dynamic Value, the way a bound member
// would hand it to a script: for host code that calls script functions with
// Values (function references, by-name calls). Handles, statuses and
// locations become their script objects.
template <class T>
Value ToScriptValue(const T& value) {
  ValueResultWriter out;
  Converter<Bare<T>>::Write(out, value);
  return out.values().empty() ? Value() : std::move(out.values().front());
}

// Reads a Value back as T with the rules of a bound parameter (nil is the
// invalid handle, no location, ...). False when it is not a T.
template <class T>
bool FromScriptValue(const Value& value, T& out) {
  ValueArgReader in(std::span<const Value>(&value, 1));
  typename Converter<Bare<T>>::Storage storage{};
  if (!Converter<Bare<T>>::Read(in, 0, storage)) return false;
  out = Converter<Bare<T>>::Pass(storage);
  return true;
}

}  // namespace engine
