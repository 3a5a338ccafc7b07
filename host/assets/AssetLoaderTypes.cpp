/*
 * Publishes the asset loaders, the async operation types and the two managers to scripts by
 * describing them in the type registry. RegisterAssetLoaderTypes runs one helper per group of
 * classes, and each helper chains the members that scripts may use. Where a C++ signature does not
 * suit a script, a small lambda adapts it: it turns a class name into a type id, picks one
 * overload, starts a routine or turns an absent value into nil. The doc strings tell script
 * authors what to expect, so they have to change along with the behaviour they describe.
 */
#include "host/assets/AssetLoaderTypes.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ContentTypes.h"  // the handle's converter
#include "engine/reflect/ClassInfo.h"
#include "engine/reflect/TypeRegistry.h"
#include "host/assets/AddressablesAsyncLoader.h"
#include "host/assets/AddressablesManager.h"
#include "host/assets/AddressablesResourceManager.h"
#include "host/assets/LuaAsyncLoader.h"
#include "host/assets/LuaDateAsyncLoader.h"

namespace VeViruzirudo {
namespace {

constexpr const char* kModule = "VeViruzirudo";

// Scripts name asset types the way they name components: by registered
// class name ("Sprite", "TextAsset", "ShaderMapSO"). Unknown names are no type.
engine::TypeId TypeNamed(std::string_view name) {
  // Looked up when a script makes the call, not during registration, so classes registered later
  // are found too. An unregistered name raises nothing here: it becomes kNoType and is passed on
  // to the load.
  const engine::ClassInfo* cls = engine::TypeRegistry::Global().FindClass(name);
  return cls != nullptr ? cls->type() : engine::kNoType;
}

// The way back from TypeNamed, for showing a loader's type to scripts. No type gives an empty
// string and a registered type its class name; a type without a registered class falls back to the
// name TypeIds holds, which TypeNamed may not resolve.
std::string NameOfType(engine::TypeId type) {
  if (type == engine::kNoType) return {};
  const engine::ClassInfo* cls = engine::TypeRegistry::Global().FindClass(type);
  return cls != nullptr ? cls->name() : std::string(engine::TypeIds::NameOf(type));
}

void RegisterAddressablesAsyncLoader(engine::TypeRegistry& r) {
  using Loader = AddressablesAsyncLoader;
  // The lambdas change types on the way in: Init takes the asset type as a class name, and
  // SetAsset wraps the script's raw pointer in the Ref that the loader expects. Sequence and
  // AssetType have a getter only, whereas handle and AddressPath are bound as fields.
  r.Class<Loader>(kModule, "AddressablesAsyncLoader")
      .Constructor<>()
      .Static<&Loader::Get>("Get", {.doc = "The oldest pooled loader, else a new one numbered after the last"})
      .Static<[](Loader* creater) { Loader::Recycle(creater); }>("Recycle")
      .Method<[](Loader& l, std::string_view addressPath, std::string_view assetType) {
        l.Init(addressPath, TypeNamed(assetType));
      }>("Init", {.doc = "Starts the typed load of the address; assetType is a class name such as \"Sprite\""})
      .Method<&Loader::SetOver>("SetOver")
      .Method<[](Loader& l, engine::Object* obj) { l.SetAsset(engine::Ref<engine::Object>(obj)); }>("SetAsset")
      .Method<[](const Loader& l) { return l.IsDone(); }>("IsDone")
      .Method<[](const Loader& l) { return l.Progress(); }>("Progress")
      .Method<[](Loader& l) { l.Update(); }>("Update")
      .Method<[](Loader& l) { l.Dispose(); }>("Dispose", {.doc = "Back to the pool, asset cleared; once per use"})
      .Field<&Loader::handle>("handle")
      .Field<&Loader::AddressPath>("AddressPath")
      .Property<&Loader::Sequence>("Sequence")
      .Property<[](const Loader& l) { return NameOfType(l.AssetType()); }>("AssetType");
}

void RegisterBaseAssetAsyncLoader(engine::TypeRegistry& r) {
  // The asset property is bound only here. The concrete loaders' own lists leave it out, so
  // removing it would take asset away from scripts.
  r.Class<BaseAssetAsyncLoader>(kModule, "BaseAssetAsyncLoader")
      .Method<[](BaseAssetAsyncLoader& l) { l.Dispose(); }>("Dispose")
      .Property<&BaseAssetAsyncLoader::asset>("asset");
}

void RegisterResourceAsyncOperation(engine::TypeRegistry& r) {
  using Operation = ResourceAsyncOperation;
  // Completion is offered twice, under names that differ only in case: IsDone is a method to call,
  // isDone the property that Routine.Operation waits on. MoveNext has the opposite sense and
  // returns false once the operation is done.
  r.Class<Operation>(kModule, "ResourceAsyncOperation")
      .Method<[](Operation& o) { o.Update(); }>("Update")
      .Method<[](Operation& o) { return o.MoveNext(); }>("MoveNext", {.doc = "True while not done"})
      .Method<[](Operation& o) { o.Reset(); }>("Reset")
      .Method<[](const Operation& o) { return o.IsDone(); }>("IsDone")
      .Method<[](const Operation& o) { return o.Progress(); }>("Progress")
      .Method<[](Operation& o) { o.Dispose(); }>("Dispose")
      .Property<[](const Operation& o) { return o.Current(); }>("Current")
      .Property<&Operation::isDone>("isDone", {.doc = "Routine.Operation(op) waits until this is true"})
      .Property<&Operation::progress>("progress");
}

void RegisterAddressablesManager(engine::TypeRegistry& r) {
  using M = AddressablesManager;
  using Base = Corvane::MonoSingleton<M>;
  // The singleton template is registered as a class of its own, under a plain name that spells out
  // the type argument. Startup, DestroySelf and Dispose are listed here and not repeated for the
  // manager. Instance has a getter without an object parameter, so a script can ask for the
  // manager before it holds one.
  r.Class<Base>(kModule, "MonoSingleton_VeViruzirudo_AddressablesManager")
      .Method<&Base::Startup>("Startup")
      .Method<[](Base& b) { b.DestroySelf(); }>("DestroySelf")
      .Method<[](Base& b) { b.Dispose(); }>("Dispose")
      .Property<[] { return M::Instance(); }>("Instance", {.doc = "The manager, created on first use"});
  // Some lambdas only select an overload, since the address of an overloaded method such as
  // ReleaseAsset names no single function. Initialize and Cleanup are wrapped because they return
  // routines, which the manager has to run. The script gets nothing back to wait on; after Cleanup
  // it can poll IsProsessRunning to see whether loads are still in flight.
  r.Class<M>(kModule, "AddressablesManager")
      .Method<&M::SetInternalIdTransformFunc>("SetInternalIdTransformFunc")
      .Method<&M::SetCatLogHash>("SetCatLogHash")
      .Method<[](M& m) { m.StartRoutine(m.Initialize()); }>("Initialize", {.doc = "Ends at once"})
      .Method<[](M& m) { m.StartRoutine(m.Cleanup()); }>(
          "Cleanup", {.doc = "Waits until no load is in flight, then clears the cache"})
      .Method<&M::ClearAssetsCache>("ClearAssetsCache")
      .Method<[](M& m, std::string_view key) { m.ReleaseAsset(key); }>("ReleaseAsset")
      .Method<[](M& m, engine::Object* obj) { m.ReleaseAsset(obj); }>("ReleaseAsset")
      .Method<[](M& m, std::string_view key, engine::Object* obj) { m.UnloadAsset(key, obj); }>("UnloadAsset")
      .Method<&M::HasAssetCached>("HasAssetCached")
      .Method<&M::TryGetCached>("TryGetCached")
      .Method<[](M& m, std::string_view addressPath, std::string_view assetType, bool isWaitForCompletion) {
        return m.LoadAssetAsync(addressPath, TypeNamed(assetType), isWaitForCompletion);
      }>("LoadAssetAsync", {.doc = "assetType is a class name such as \"Sprite\""})
      .Method<&M::IsNotUpdate>("IsNotUpdate")
      .Method<&M::GetAddressableGroupVersion>("GetAddressableGroupVersion")
      .Method<&M::IsRel>("IsRel")
      .Method<&M::GetServerIndex>("GetServerIndex")
      .Method<&M::IsRelLog>("IsRelLog")
      .Method<&M::SetLuaFunc>("SetLuaFunc", {.doc = "Called with (loaded, address) when a load finishes"})
      .Method<&M::SetDownloadLuaFunc>("SetDownloadLuaFunc", {.doc = "Called with (address, status) every frame"})
      .Method<&M::CleanLuaFunc>("CleanLuaFunc")
      .Method<&M::SetWaitForRequestAtlas>("SetWaitForRequestAtlas")
      .Method<&M::SetWaitForCount>("SetWaitForCount")
      .Method<&M::GetWaitSptrieAtlasCount>("GetWaitSptrieAtlasCount")
      .Method<&M::ChangeAddressableScene>(
          "ChangeAddressableScene", {.doc = "The function hears the progress below 1, then 1 once loaded"})
      .Method<&M::UpdateChangeScene>("UpdateChangeScene")
      .Method<&M::GetAddressableLable>("GetAddressableLable")
      .Method<&M::GetAllResourceLocations>("GetAllResourceLocations")
      .Method<[](const M& m, const std::vector<std::string>& keys) { return m.CollectBundleNames(keys); }>(
          "CollectBundleNames", {.doc = "Bundle name -> hash of every bundle the keys (addresses or labels) need"})
      .Method<[](const M& m, const std::vector<engine::ResourceLocationPtr>& keys) {
        // Takes locations as GetAllResourceLocations returns them, so a script can pass that list
        // straight on and get the table for every catalog.
        return m.CollectBundleNames(keys);
      }>("CollectBundleNames")
      .Method<[](const M& m, const std::vector<std::string>& keys) {
        // The manager is const here, yet cached bundle versions are deleted: constness covers the
        // manager's own members, not the bundle cache. CollectBundleNames gives the table alone.
        return m.ClearOldCAddressaableacheForBundle(keys);
      }>("ClearOldCAddressaableacheForBundle",
         {.doc = "The same table, after deleting every other cached version of those bundles"})
      .Method<[](const M& m, const std::vector<engine::ResourceLocationPtr>& keys) {
        return m.ClearOldCAddressaableacheForBundle(keys);
      }>("ClearOldCAddressaableacheForBundle")
      .Method<&M::CleanAddressableCache>("CleanAddressableCache")
      .Method<&M::GC>("GC", {.doc = "Runs GCFunc once after this many seconds"})
      .Method<&M::GCFunc>("GCFunc")
      .Method<&M::DownloadWebResourceAsync>("DownloadWebResourceAsync")
      .Method<&M::LoadinitUguiRes>("LoadinitUguiRes")
      .Method<&M::IsArm64>("IsArm64")
      .Method<&M::LoadLuaAsync>("LoadLuaAsync", {.doc = "One single-file loader for the addresses"})
      .Method<&M::LoadLuaDataAsyncByOld>("LoadLuaDataAsyncByOld",
                                         {.doc = "A new pack loader for the full pack; replaces the Lua cache"})
      .Method<&M::LoadLuaDataAsync>("LoadLuaDataAsync", {.doc = "The small packs, added to the Lua cache"})
      .Method<&M::LoadLuaUpdateData>("LoadLuaUpdateData", {.doc = "Reads the update overlay into the Lua cache"})
      .Method<&M::IsMinLuaData>("IsMinLuaData")
      .Method<&M::IsLuaUpdate>("IsLuaUpdate")
      .Method<[](M& m, std::string_view luapath) {
        // An optional without bytes becomes an empty Value, which scripts see as nil. A result
        // that is present but of zero length still makes a value, so it stays distinct from a
        // missing script.
        std::optional<std::vector<std::uint8_t>> bytes = m.GetLuaCache(luapath);
        return bytes ? engine::Value(std::move(*bytes)) : engine::Value();
      }>("GetLuaCache", {.doc = "The script's bytes as stored (a string), or nil"})
      .Method<&M::ReleaseLuas>("ReleaseLuas")
      .Method<&M::IsAvg>("IsAvg")
      .Method<[](M& m) { m.Update(); }>("Update", {.doc = "The per-frame step, run out of turn"})
      .Property<[](const M& m) { return m.LuaCache().luaCaching; },
                [](M& m, std::shared_ptr<Corvane::LuaDictionary> cache) { m.LuaCache().luaCaching = std::move(cache); }>(
          "luaCaching", {.doc = "Script name -> script bytes (strings); nil until packs are read. "
                                "An assigned table becomes the Lua cache (a copy; nil drops it)"})
      .Property<[](const M& m) { return m.LuaCache().luaTextCaching; },
                [](M& m, std::shared_ptr<AddressablesLuaCache::TextAssets> texts) {
                  // Swaps the shared pointer: the former map lives on while someone else holds it,
                  // and an empty pointer leaves the cache with none.
                  m.LuaCache().luaTextCaching = std::move(texts);
                }>("luaTextCaching", {.doc = "Address -> TextAsset of the single-file loader once done; nil before"})
      .Field<&M::catalogHash>("catalogHash")
      .Field<&M::isWaitFrameRequestAtlas>("isWaitFrameRequestAtlas")
      .Field<&M::isWaitFrameCount>("isWaitFrameCount")
      .Property<&M::IsProsessRunning>("IsProsessRunning");
}

void RegisterLuaLoaders(engine::TypeRegistry& r) {
  using Pack = LuaDateAsyncLoader;
  // The key and file names at the end are class constants with a getter only. The getters ignore
  // the object and return a string_view, which works because the text is static; a string built
  // inside the getter would be gone before the view was read.
  r.Class<Pack>(kModule, "LuaDateAsyncLoader")
      .Constructor<>()
      .Static<&Pack::Get>("Get", {.doc = "A new pack loader"})
      .Method<&Pack::InitNormal>("InitNormal")
      .Method<&Pack::InitMin>("InitMin", {.doc = "The small packs, or the full pack without a \"lua_min\" label"})
      .Method<[](Pack& p) { p.Update(); }>("Update")
      .Method<[](const Pack& p) { return p.IsDone(); }>("IsDone")
      .Method<[](const Pack& p) { return p.Progress(); }>("Progress")
      .Method<[](Pack& p) { p.Dispose(); }>("Dispose", {.doc = "Empties the loader's dictionary"})
      .Field<&Pack::isOver>("isOver")
      .Field<&Pack::normalhandles>("normalhandles")
      .Field<&Pack::minhandles>("minhandles")
      .Field<&Pack::luaPaths>("luaPaths")
      .Property<[](const Pack& p) { return p.luaAssets; }>(
          "luaAssets", {.doc = "Script name -> script bytes read so far (a copy)"})
      .Property<[](const Pack&) { return std::string_view(Pack::updateSaveKey); }>("updateSaveKey")
      .Property<[](const Pack&) { return std::string_view(Pack::minLuaMapName); }>("minLuaMapName")
      .Property<[](const Pack&) { return std::string_view(Pack::minLuaDataName); }>("minLuaDataName")
      .Property<[](const Pack&) { return std::string_view(Pack::minConfMapName); }>("minConfMapName")
      .Property<[](const Pack&) { return std::string_view(Pack::minConfDataName); }>("minConfDataName")
      .Property<[](const Pack&) { return std::string_view(Pack::minTalkMapName); }>("minTalkMapName")
      .Property<[](const Pack&) { return std::string_view(Pack::minTalkDataName); }>("minTalkDataName")
      .Property<[](const Pack&) { return std::string_view(Pack::minGameMapName); }>("minGameMapName")
      .Property<[](const Pack&) { return std::string_view(Pack::minGameDataName); }>("minGameDataName");

  using Single = LuaAsyncLoader;
  // IsDone alone does not mean that every text arrived: of five addresses, four loaded and one
  // failed also count as done, with failedCount at 1. Dispose is refused while loads are pending,
  // so wait for IsDone before calling it.
  r.Class<Single>(kModule, "LuaAsyncLoader")
      .Constructor<>()
      .Static<&Single::Get>("Get", {.doc = "A new single-file loader"})
      .Method<&Single::Init>("Init", {.doc = "One text load per address"})
      .Method<[](Single& l) { l.Update(); }>("Update")
      .Method<[](const Single& l) { return l.IsDone(); }>("IsDone")
      .Method<[](const Single& l) { return l.Progress(); }>("Progress")
      .Method<[](Single& l) { l.Dispose(); }>(
          "Dispose", {.doc = "Gives the loaded assets back; refused while loads are pending"})
      .Field<&Single::isOver>("isOver")
      .Property<[](const Single& l) { return l.luaAssets; }>("luaAssets", {.doc = "Address -> loaded TextAsset"})
      .Property<[](const Single& l) { return l.handles; }>("handles", {.doc = "Address -> handle still loading"})
      .Property<[](const Single& l) { return static_cast<std::int32_t>(l.FailedCount()); }>(
          "failedCount", {.doc = "Loads that failed; they count as done"});
}

void RegisterAddressablesResourceManager(engine::TypeRegistry& r) {
  using M = AddressablesResourceManager;
  using Base = Corvane::MonoSingleton<M>;
  // MonoSingleton is a separate C++ class for each manager, so this instance needs its own
  // registration and a name different from the other one.
  r.Class<Base>(kModule, "MonoSingleton_VeViruzirudo_AddressablesResourceManager")
      .Method<&Base::Startup>("Startup")
      .Method<[](Base& b) { b.DestroySelf(); }>("DestroySelf")
      .Method<[](Base& b) { b.Dispose(); }>("Dispose")
      .Property<[] { return M::Instance(); }>("Instance", {.doc = "The label downloader, created on first use"});
  // SetLuaFunc and GetCataLogPath are static in C++ but bound as methods, so scripts call them on
  // the instance; the function set is still shared. The DownState values are fields, and reports
  // send whatever they hold: the numbers in the SetLuaFunc text are the defaults. With isUpdating
  // set to false the frame step stops polling while the handle stays held. Assigning funcCB goes
  // through SetLuaFunc, so both ways convert the function alike.
  r.Class<M>(kModule, "AddressablesResourceManager")
      .Method<[](M&, M::LuaFunc func) { M::SetLuaFunc(func); }>(
          "SetLuaFunc", {.doc = "Hears (0, fraction, status), (1, 1) or (-1, 0)"})
      .Method<[](M&, std::string_view catalogName) { return M::GetCataLogPath(catalogName); }>("GetCataLogPath")
      .Method<&M::GetLablesDownSize>("GetLablesDownSize", {.doc = "Blocks until the size is known"})
      .Method<&M::CheckAddressableLabel>("CheckAddressableLabel")
      .Method<&M::CheckBoolAddressableLabel>("CheckBoolAddressableLabel")
      .Method<&M::StartLablesDown>("StartLablesDown", {.doc = "The byte count; 0 starts nothing"})
      .Method<&M::UpdateDownLoad>("UpdateDownLoad")
      .Method<&M::ClearAddressHander>("ClearAddressHander")
      .Field<&M::DownState_Err>("DownState_Err")
      .Field<&M::DownState_Ret>("DownState_Ret")
      .Field<&M::DownState_Suc>("DownState_Suc")
      .Field<&M::isUpdating>("isUpdating")
      .Field<&M::downLabel>("downLabel")
      .Field<&M::downloadHandler>("downloadHandler")
      .Property<[] { return M::LuaFunc(engine::Ref<engine::ScriptCallable>(M::funcCB.callable())); },
                [](M::LuaFunc func) { M::SetLuaFunc(func); }>("funcCB", {.doc = "The report function (shared)"})
      .Property<[](const M& m) { return m.downLoadLocations; }>("downLoadLocations")
      .Property<[](const M&) { return M::CHECK_ERR_TIME; }>("CHECK_ERR_TIME")
      .Property<&M::downTime>("downTime")
      .Property<&M::downProgress>("downProgress")
      .Property<&M::downChange>("downChange");
}

}  // namespace

// The helpers write to the registry passed in, while TypeNamed and NameOfType ask
// TypeRegistry::Global(), so asset type names resolve there whichever registry is given.
void RegisterAssetLoaderTypes(engine::TypeRegistry& registry) {
  RegisterAddressablesAsyncLoader(registry);
  RegisterBaseAssetAsyncLoader(registry);
  RegisterResourceAsyncOperation(registry);
  RegisterAddressablesManager(registry);
  RegisterAddressablesResourceManager(registry);
  // Runs after the manager's registration although LoadLuaAsync and LoadLuaDataAsync return these
  // loaders: a bound method may name a class that is registered later.
  RegisterLuaLoaders(registry);
}

}  // namespace VeViruzirudo
