/*
 * Binds the content system's assets, handles, locations, scenes and hashes to the script type
 * registry, mostly through small lambdas. Value types such as AsyncOperationHandle live inside
 * Script* objects on the script side, so the lambdas unwrap the C++ value, read it and leave the
 * wrapping of the answer to the converters. ResultOf turns a finished operation into the single
 * value a script reads, and both Result and WaitForCompletion go through it.
 * EnsureContentTypesRegistered is the entry point that puts everything into the global registry
 * and then seals it.
 */
#include "engine/content/ContentTypes.h"

#include <string>
#include <string_view>

#include "engine/content/CatalogUpdateOperation.h"
#include "engine/content/ContentBundle.h"
#include "engine/content/DownloadHandlerContentBundle.h"
#include "engine/content/MergedLoadOperation.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Debug.h"
#include "engine/reflect/Callback.h"
#include "engine/reflect/ScriptScene.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/web/WebTypes.h"

namespace engine {
namespace {

constexpr const char* kModule = "Engine";

// Debug names ContentSystem gives the operations whose answer is a size or
// a location list (both CompletedOperations, so the class does not tell).
constexpr std::string_view kSizeOperation = "GetDownloadSize";
constexpr std::string_view kLocationsOperation = "LoadResourceLocations";

// What a handle's Result is for scripts, by the kind of operation: the
// asset of a typed load, the SceneInstance of a scene load, the asset list
// of a merged load, the location list of a lookup, the byte count of a size
// request, the changed catalog ids of an update check; nil otherwise (and
// for an invalid or released handle, or one still running).
Value ResultOf(const AsyncOperationHandle& handle) {
  // The validity test has to come before operation() is dereferenced. A running operation is
  // turned away here, so a half-filled result never reaches a script.
  if (!handle.IsValid() || !handle.IsDone()) return Value();
  const ContentOperation& op = *handle.operation();
  // From here the first match wins. An empty result or an invalid scene only means that the
  // operation is of another kind or gave nothing, so the checks go on.
  if (op.result) return Value(op.result);
  if (op.scene.isValid()) return ToScriptValue(op.scene);
  // The class decides here, not the length of the list, so an empty list still goes through its
  // converter instead of falling to the nil at the end.
  if (op.Is<MergedLoadOperation>()) return ToScriptValue(op.results);
  if (op.Is<CatalogUpdateOperation>()) return ToScriptValue(op.ids);
  // Both name checks compare text, so the constants must match the operations' debug names
  // exactly; after a rename on one side the script would get nil.
  if (op.debugName() == kLocationsOperation) return ToScriptValue(op.locations);
  // Chosen by name and not by value, so a size of 0 reaches the script as the number 0, distinct
  // from nil.
  if (op.debugName() == kSizeOperation) return Value(op.size);
  return Value();
}

// No error crosses as nil, so `if handle.OperationException then` works.
Value TextOrNil(const std::string& text) { return text.empty() ? Value() : Value(text); }

// These classes are registered directly, without a Script* wrapper, so their members bind as plain
// member pointers.
void RegisterAssets(TypeRegistry& r) {
  r.Class<TextAsset>(kModule, "TextAsset")
      .Property<&TextAsset::text>("text")
      .Property<&TextAsset::bytes>("bytes", {.doc = "The raw bytes as a Lua string"})
      .Property<&TextAsset::dataSize>("dataSize", {.doc = "Bytes"});
  r.Class<ContentBundle>(kModule, "ContentBundle")
      .Property<&ContentBundle::path>("path")
      .Method<&ContentBundle::Contains>("Contains", {.doc = "Whether the bundle has an entry of that path"});
  // Both forms reach the same C++ constructor; without an argument its default name "download" is
  // used.
  r.Class<DownloadHandlerContentBundle>(kModule, "DownloadHandlerContentBundle")
      .Constructor<>()
      .Constructor<std::string>({.doc = "`name` appears in error texts"})
      .Property<&DownloadHandlerContentBundle::bundle>("bundle", {.doc = "nil until a download opened as a bundle"});
}

void RegisterHandle(TypeRegistry& r) {
  using H = ScriptAsyncOperationHandle;
  // The numbers are written out by hand, so a change to the C++ enumerators has to be repeated
  // here.
  r.Enum<AsyncOperationStatus>(kModule, "AsyncOperationStatus", {{"None", 0}, {"Succeeded", 1}, {"Failed", 2}});
  r.Class<H>(kModule, "AsyncOperationHandle")
      .Property<[](const H& h) { return h.handle().Status(); }>("Status")
      .Property<[](const H& h) { return h.handle().PercentComplete(); }>("PercentComplete", {.doc = "0 to 1"})
      .Property<[](const H& h) { return h.handle().IsDone(); }>("IsDone")
      .Property<[](const H& h) { return h.handle().IsDone(); }>(
          "isDone", {.doc = "IsDone, so that Routine.Operation(handle) waits for it"})
      .Property<[](const H& h) { return ResultOf(h.handle()); }>("Result")
      .Property<[](const H& h) { return TextOrNil(h.handle().OperationException()); }>(
          "OperationException", {.doc = "Why it failed; nil otherwise"})
      .Property<[](const H& h) { return h.handle().DebugName(); }>("DebugName")
      .Method<[](const H& h) { return h.handle().IsValid(); }>("IsValid", {.doc = "False once released"})
      .Method<[](const H& h) { return h.handle().GetDownloadStatus(); }>("GetDownloadStatus")
      .Method<[](const H& h) {
        // What the wait returns is dropped. ResultOf looks at the handle afresh, so the answer is
        // the same as reading Result right afterwards.
        h.handle().WaitForCompletion();
        return ResultOf(h.handle());
      }>("WaitForCompletion", {.doc = "Blocks until done and answers Result; a running scene load needs frames, so nil"})
      .Method<[](H& h) { h.handle().Release(); }>("Release")
      .Method<[](const H& h, Callback<void(AsyncOperationHandle)> done) {
        // An empty callback is skipped instead of being stored. The lambda holds its own copy of
        // `done`, because the parameter is gone by the time the operation finishes.
        if (done) h.handle().Completed([done](AsyncOperationHandle finished) { done(finished); });
      }>("Completed", {.doc = "Calls fn(handle) once when done (from a later step when already done)"});

  // Percent is worked out on reading: 50 of 200 bytes gives 0.25, a total of 0 gives 0 while
  // running, and a done status gives 1 whatever the counts.
  r.Class<ScriptDownloadStatus>(kModule, "DownloadStatus")
      .Property<[](const ScriptDownloadStatus& s) { return s.status().TotalBytes; }>("TotalBytes")
      .Property<[](const ScriptDownloadStatus& s) { return s.status().DownloadedBytes; }>("DownloadedBytes")
      .Property<[](const ScriptDownloadStatus& s) { return s.status().IsDone; }>("IsDone")
      .Property<[](const ScriptDownloadStatus& s) { return s.status().Percent(); }>("Percent", {.doc = "0 to 1"});
}

void RegisterLocations(TypeRegistry& r) {
  using L = ScriptResourceLocation;
  // The lambdas dereference location() without a test, so a wrapper must hold a real location;
  // having no location is expressed as nil instead of an empty wrapper.
  r.Class<L>(kModule, "ResourceLocation")
      .Property<[](const L& l) { return l.location()->InternalId(); }>("InternalId")
      .Property<[](const L& l) { return l.location()->PrimaryKey(); }>("PrimaryKey")
      .Property<[](const L& l) { return l.location()->ResourceTypeName(); }>("ResourceType", {.doc = "Type name"})
      .Property<[](const L& l) { return l.location()->HasDependencies(); }>("HasDependencies")
      .Property<[](const L& l) { return l.location()->Dependencies(); }>("Dependencies")
      .Property<[](const L& l) -> Ref<ScriptBundleRequestOptions> {
        // Each read makes a new wrapper, so two reads of Data give two separate script objects.
        const BundleRequestOptions* options = l.location()->BundleOptions();
        return options != nullptr ? MakeRef<ScriptBundleRequestOptions>(*options) : nullptr;
      }>("Data", {.doc = "BundleRequestOptions of a bundle's location; nil otherwise"});

  using B = ScriptBundleRequestOptions;
  r.Class<B>(kModule, "BundleRequestOptions")
      .Property<[](const B& b) { return b.options().BundleName; }>("BundleName")
      .Property<[](const B& b) { return b.options().Hash; }>("Hash")
      .Property<[](const B& b) { return b.options().Sha256; }>("Sha256")
      .Property<[](const B& b) { return b.options().BundleSize; }>("BundleSize", {.doc = "Bytes"})
      .Property<[](const B& b) { return b.options().Timeout; }>("Timeout", {.doc = "Seconds, 0 = none"});
}

void RegisterScenesAndHashes(TypeRegistry& r) {
  using S = ScriptSceneInstance;
  // No constructor is registered; scripts get an instance as the Result of a scene load.
  r.Class<S>(kModule, "SceneInstance")
      .Property<[](const S& s) { return s.instance().Scene(); }>("Scene", {.doc = "Invalid until it is in memory"})
      .Method<[](S& s) { return s.instance().ActivateAsync(); }>("ActivateAsync");

  // Parse reports bad text through its value, not an error, so scripts check isValid on what it
  // returns.
  r.Class<ScriptHash128>(kModule, "Hash128")
      .Static<[](std::string_view text) { return Hash128::Parse(text); }>(
          "Parse", {.doc = "32 hex digits; anything else gives the invalid hash"})
      .Static<[](std::string_view text) { return Hash128::Compute(text); }>("Compute", {.doc = "MD5 of the text"})
      .Property<[](const ScriptHash128& h) { return h.hash().isValid(); }>("isValid")
      .Method<[](const ScriptHash128& h) { return h.hash().ToString(); }>("ToString");
}

}  // namespace

// Neither seals the registry nor remembers earlier calls; both are left to the caller, as
// EnsureContentTypesRegistered does below.
void RegisterContentTypes(TypeRegistry& registry) {
  RegisterAssets(registry);
  RegisterHandle(registry);
  RegisterLocations(registry);
  RegisterScenesAndHashes(registry);
}

void EnsureContentTypesRegistered() {
  // Web types come first, since DownloadHandlerContentBundle derives from DownloadHandlerBuffer,
  // which belongs to the web code.
  EnsureWebTypesRegistered();
  // The initialiser of a static local runs a single time, so repeated calls do not register the
  // types again.
  static const bool once = [] {
    RegisterContentTypes(TypeRegistry::Global());
    return true;
  }();
  (void)once;
  // Sealing is requested on every call, not just the first; problems are logged one by one and do
  // not stop the caller.
  for (const std::string& problem : TypeRegistry::Global().Seal()) Debug::LogError("type registry: " + problem);
}

}  // namespace engine
