#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/content/AsyncOperationHandle.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeIds.h"
#include "engine/reflect/Callback.h"
#include "host/assets/AddressablesAsyncLoader.h"
#include "host/assets/AddressablesLuaCache.h"
#include "host/assets/AtlasWaitList.h"
#include "host/assets/BundleRecord.h"
#include "host/assets/ResourceWebRequester.h"
#include "host/luaservices/MonoSingleton.h"
#include "host/luaservices/ScriptFunction.h"

#include "engine/content/ResourceLocation.h"

namespace VeViruzirudo {

// The host's gate to the content system for everything but Lua scripts:
// answers the build questions of the two setting files, redirects catalog
// and shipped-bundle locations, loads by address through pooled loaders,
// keeps one cached reference per address and tells Lua about each load.
class AddressablesManager : public Corvane::MonoSingleton<AddressablesManager> {
  ENGINE_OBJECT(AddressablesManager, Corvane::MonoSingleton<AddressablesManager>)

 public:
  using LuaFunc = engine::Callback<void()>;
  using Loader = AddressablesAsyncLoader;

  static constexpr std::int32_t MAX_ASSETBUNDLE_CREATE_NUM = 5;
  static constexpr const char* kAssetBundleSettings = "assetbundle";
  static constexpr const char* kServerIndexSettings = "serverindex";

  AddressablesManager() = default;

  // Lines of a setting text: CR LF pieces, or LF pieces when that gives one
  // line; empty pieces dropped.
  static std::vector<std::string> SplitLines(std::string_view text);

  // --- build and device questions ---
  bool IsNotUpdate() const;
  bool IsRel() const;
  std::string GetAddressableGroupVersion() const;
  bool IsRelLog() const;
  std::int32_t GetServerIndex() const;
  bool IsArm64();
  std::string IsAvg() const;

  // --- catalog ---
  void SetCatLogHash(std::string_view hash);
  void SetInternalIdTransformFunc();
  // Where the content system loads `location` from (the installed transform).
  std::string TransformInternalId(const engine::ResourceLocation& location) const;

  // --- labels, locations, bundle cache ---
  using BundleMap = BundleRecord::Entries;
  // Labels to download: the Lua pack label, the three default groups, the
  // build's extra label, then the stored "groub_lables"; each once.
  std::vector<std::string> GetAddressableLable();
  // Every location of every catalog, each once per catalog.
  std::vector<engine::ResourceLocationPtr> GetAllResourceLocations() const;
  // Bundle name -> hash of every bundle the keys depend on.
  BundleMap CollectBundleNames(const std::vector<engine::ResourceLocationPtr>& keys) const;
  BundleMap CollectBundleNames(const std::vector<std::string>& keys) const;
  // The same, after deleting every other cached version of those bundles.
  BundleMap ClearOldCAddressaableacheForBundle(const std::vector<engine::ResourceLocationPtr>& keys) const;
  BundleMap ClearOldCAddressaableacheForBundle(const std::vector<std::string>& keys) const;
  // Keeps the current version of every current bundle, drops bundles the
  // catalogs no longer name, and records the current set.
  void CleanAddressableCache() const;

  // --- memory ---
  // Runs GCFunc once after `time` seconds of game time; every call adds a run.
  void GC(float time);
  // Full Lua collection, unused engine assets unloaded, a second Lua collection.
  void GCFunc();

  // --- web downloads ---
  // Queues a GET of `url` into memory; started by the frame step, at most
  // MAX_ASSETBUNDLE_CREATE_NUM at once.
  engine::Ref<ResourceWebRequester> DownloadWebResourceAsync(std::string_view url);
  std::size_t QueuedWebRequests() const noexcept { return webRequesterQueue.size(); }
  std::size_t RunningWebRequests() const noexcept { return prosessingWebRequester.size(); }

  // Starts the loads the login screen needs, without waiting.
  void LoadinitUguiRes();

  // --- loads and the cache ---
  engine::Ref<Loader> LoadAssetAsync(std::string_view addressPath, engine::TypeId assetType,
                                     bool isWaitForCompletion);
  bool HasAssetCached(std::string_view key) const;
  engine::Object* TryGetCached(std::string_view path) const;
  void ReleaseAsset(std::string_view key);
  void ReleaseAsset(engine::Object* obj);
  void ClearAssetsCache();
  void UnloadAsset(std::string_view /*key*/, engine::Object* /*obj*/) {}
  bool IsProsessRunning() const { return !processingAddressablesAsyncLoader.empty(); }
  engine::Routine Initialize();
  engine::Routine Cleanup();

  // --- Lua functions ---
  void SetLuaFunc(LuaFunc func) { luaFunc = Corvane::ScriptFunction::From(func); }
  void SetDownloadLuaFunc(LuaFunc func) { downloadFunc = Corvane::ScriptFunction::From(func); }
  void CleanLuaFunc();

  // --- atlases ---
  // The engine's late-bound atlas request (subscribed while enabled).
  void RequestAtlas(const std::string& tag, engine::SpriteAtlasRequests::Answer callback);
  void SetWaitForRequestAtlas(bool isWait) { isWaitForRequestAtlas = isWait; }
  void SetWaitForCount(std::int32_t count) { isWaitFrameCount = count; }
  std::int32_t GetWaitSptrieAtlasCount() const { return static_cast<std::int32_t>(callbacksAction.size()); }
  const AtlasWaitList& WaitList() const noexcept { return callbacksAction; }

  // --- scene change ---
  // Loads the scene at `scenePath` in place of every open scene; `lua` hears
  // the progress (below 1) every frame and 1 once it is loaded.
  void ChangeAddressableScene(std::string_view scenePath, LuaFunc lua);
  void UpdateChangeScene();
  const engine::AsyncOperationHandle& SceneHandle() const noexcept { return sceneAsy; }

  // --- the frame ---
  void Update() override;
  std::uint32_t UsedHooks() const override { return engine::FrameHooks::Update; }
  void Init() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Read-only views (tests, binding).
  const std::vector<std::string>& GroupLists() const noexcept { return groupLists; }
  const std::vector<std::string>& SettingLists() const noexcept { return settingLists; }
  const std::vector<engine::Ref<Loader>>& InFlight() const noexcept { return processingAddressablesAsyncLoader; }
  std::size_t CachedCount() const noexcept { return assetsCaching.size(); }
  bool IsGetArm64() const noexcept { return isGetArm64; }
  bool HasCatalogHash() const noexcept { return hasCatalogHash; }

  // --- Lua scripts: the Lua cache and its loaders (AddressablesLuaCache) ---
  // The pack loader (created when absent) with the update overlay read into
  // it; its dictionary becomes the Lua cache.
  engine::Ref<LuaDateAsyncLoader> LoadLuaUpdateData() { return luaCache_.LoadLuaUpdateLoader(); }
  // The small packs (the full pack without a "lua_min" label), added to the pack loader's dictionary.
  engine::Ref<LuaDateAsyncLoader> LoadLuaDataAsync() { return luaCache_.LoadSmallPacks(); }
  // A new pack loader for the full pack; its dictionary replaces the cache once read.
  engine::Ref<LuaDateAsyncLoader> LoadLuaDataAsyncByOld() { return luaCache_.LoadFullPack(); }
  // Small packs on 64-bit Android devices and on every other platform.
  bool IsMinLuaData() { return IsArm64(); }
  // Whether the scripts run the update: true unless an Android device runs
  // 32-bit code only (then the update controller runs it).
  bool IsLuaUpdate() {
    isLuaUpdate = IsArm64();
    return isLuaUpdate;
  }
  engine::Ref<LuaAsyncLoader> LoadLuaAsync(const std::vector<std::string>& luaPaths) {
    return luaCache_.LoadLuaAsync(luaPaths);
  }
  // The bytes of the script `luapath` as stored, or none (logged).
  std::optional<std::vector<std::uint8_t>> GetLuaCache(std::string_view luapath) {
    return luaCache_.GetLuaCache(luapath);
  }
  void ReleaseLuas() { luaCache_.ReleaseLuas(); }
  AddressablesLuaCache& LuaCache() noexcept { return luaCache_; }
  const AddressablesLuaCache& LuaCache() const noexcept { return luaCache_; }

  // Set means "names the catalog files"; unset (hasCatalogHash false) is none.
  std::string catalogHash;
  std::int32_t isWaitFrameRequestAtlas = 3;
  std::int32_t isWaitFrameCount = 3;

 private:
  void ReadSettingFiles();
  void ReadStoredCatalogHash();
  static bool IsCatalogHashText(std::string_view hash);
  void OnProsessDownloadStatus();
  void OnProcessAddressablesAsyncLoader();
  void FinishLoad(Loader& loader);
  void CallLoadFinished(bool loaded, const std::string& address) const;
  std::string TransformNoDataLocation(const engine::ResourceLocation& location) const;
  bool IsShippedBundle(std::string_view primaryKey) const;
  void ServeQueuedAtlas();
  engine::Ref<engine::SpriteAtlas> LoadAtlasNow(const std::string& tag);
  engine::Ref<engine::SpriteAtlas> CachedAtlas(const std::string& tag) const;
  engine::Routine WaitForAtlas(std::string tag, engine::Ref<Loader> loader,
                               engine::SpriteAtlasRequests::Answer callback);
  void RemoveInFlight(const Loader* loader);
  void OnSceneLoaded(const engine::AsyncOperationHandle& handle);
  void OnProsessingWebRequester();
  engine::Routine DelayedGC(float time);

  std::vector<engine::Ref<Loader>> processingAddressablesAsyncLoader;
  std::unordered_map<std::string, engine::Ref<engine::Object>> assetsCaching;
  std::deque<engine::Ref<ResourceWebRequester>> webRequesterQueue;
  std::vector<engine::Ref<ResourceWebRequester>> prosessingWebRequester;
  std::vector<std::string> groupLists;
  std::vector<std::string> settingLists;
  std::string hashKey = "addressableHash";
  bool hasCatalogHash = false;
  Corvane::ScriptFunction luaFunc;
  Corvane::ScriptFunction downloadFunc;
  bool isWaitForRequestAtlas = false;
  AtlasWaitList callbacksAction;
  std::uint64_t atlasRequestToken = 0;
  engine::AsyncOperationHandle sceneAsy;
  Corvane::ScriptFunction luaChangeSceneFunc;
  // What completion handlers reach the manager through: cleared on
  // destruction, and no reference, so a pending handler neither keeps the
  // manager alive nor calls into it once it is gone.
  std::shared_ptr<AddressablesManager*> self_ = std::make_shared<AddressablesManager*>(this);
  AddressablesLuaCache luaCache_{*this};
  bool isLuaUpdate = true;
  bool isGetArm64 = false;
};

}  // namespace VeViruzirudo
