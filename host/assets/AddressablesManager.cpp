/*
 * Loads assets by address, keeps the finished ones in a cache and tells Lua how each load ended.
 * LoadAssetAsync puts a loader on the in-flight list, Update advances that list once per frame,
 * and FinishLoad moves the result into the cache before calling the script. Sprite atlas requests
 * use the same list and cache, with a queue for those that have to wait their turn. The object
 * also redirects catalog and bundle paths, clears outdated bundles, and drives scene changes, web
 * downloads and the Lua cache. Init must run before loads that depend on the redirected paths.
 */
#include "host/assets/AddressablesManager.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <set>

#include "engine/content/BuiltInResources.h"
#include "engine/content/BundleCache.h"
#include "engine/content/ContentSystem.h"
#include "engine/content/Hash128.h"
#include "engine/content/ResourceLocation.h"
#include "engine/content/SafeFileName.h"
#include "engine/content/ScriptDownloadStatus.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/ClassInfo.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/core/UnusedAssets.h"
#include "engine/web/DownloadHandlerBuffer.h"
#include "engine/io/Path.h"
#include "engine/io/Prefs.h"
#include "engine/native/NativeValue.h"
#include "host/assets/NativePluginCall.h"
#include "host/boot/KaBuild.h"
#include "host/luahost/LuaManager.h"
#include "host/luaservices/KaEventID.h"
#include "host/luaservices/KaLuaHelp.h"

namespace VeViruzirudo {
namespace {

// Empty pieces are skipped: "a;;b;" split on ";" gives a and b, and an empty text gives nothing.
// The separator must not be empty, since the start would then stop advancing and the loop would
// not end.
std::vector<std::string> SplitOn(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find(separator, start);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    if (stop > start) pieces.emplace_back(text.substr(start, stop - start));
    if (end == std::string_view::npos) break;
    start = end + separator.size();
  }
  return pieces;
}

std::vector<std::string> ReadSettingFile(const char* name) {
  engine::Ref<engine::TextAsset> text = engine::BuiltInResources::Load<engine::TextAsset>(name);
  // A missing setting file counts as an empty one; the readers of these lists check the size
  // before they index.
  if (text == nullptr) return {};
  return AddressablesManager::SplitLines(text->text());
}

bool IsAndroid() { return engine::Application::platform() == engine::RuntimePlatform::Android; }

}  // namespace

std::vector<std::string> AddressablesManager::SplitLines(std::string_view text) {
  std::vector<std::string> lines = SplitOn(text, "\r\n");
  // A single piece after the CRLF split may be a text with bare LF endings, so it is split again:
  // "a\nb" comes out as one piece first and as a and b here. "a\r\nb" already gave two and is left
  // alone.
  if (lines.size() == 1) lines = SplitOn(text, "\n");
  return lines;
}

void AddressablesManager::Init() {
  ReadSettingFiles();
  // Needs groupLists, so the setting files are read first. A build marked notUpdate skips the
  // stored hash, and unless one is set by other means the catalog keeps its original ids.
  if (!IsNotUpdate()) ReadStoredCatalogHash();
  SetInternalIdTransformFunc();
}

void AddressablesManager::OnEnable() {
  // The handler captures this object, so the token must be kept: OnDisable needs it to take the
  // handler off the event again.
  atlasRequestToken = engine::SpriteAtlasRequests::atlasRequested().Add(
      [this](std::string tag, engine::SpriteAtlasRequests::Answer callback) {
        RequestAtlas(tag, std::move(callback));
      });
}

void AddressablesManager::OnDisable() {
  engine::SpriteAtlasRequests::atlasRequested().Remove(atlasRequestToken);
  atlasRequestToken = 0;
}

void AddressablesManager::OnDestroy() {
  MonoSingleton::OnDestroy();
  *self_ = nullptr;
  luaCache_.Shutdown();
  if (sceneAsy.IsValid()) engine::ContentSystem::instance().Release(sceneAsy);
  // The transform reads this object; a later load must not reach it.
  engine::ContentSystem::instance().setInternalIdTransformFunc(nullptr);
}

void AddressablesManager::ReadSettingFiles() {
  groupLists = ReadSettingFile(kAssetBundleSettings);
  settingLists = ReadSettingFile(kServerIndexSettings);
}

void AddressablesManager::ReadStoredCatalogHash() {
  // A stored hash wins over one set earlier in this run; the earlier one survives only while
  // nothing is stored under hashKey. A stored text that is refused is replaced by an empty hash.
  if (!hasCatalogHash || catalogHash.empty() || engine::Prefs::HasKey(hashKey)) {
    const std::string stored = engine::Prefs::GetString(hashKey, "");
    catalogHash = IsCatalogHashText(stored) ? stored : std::string();
    hasCatalogHash = true;
  }
}

bool AddressablesManager::IsCatalogHashText(std::string_view hash) {
  // The hash becomes part of a file name in the catalog folder.
  if (hash.empty() || engine::IsSafeFileName(hash)) return true;
  engine::Debug::LogError("catalog hash refused, not a file name: " + std::string(hash));
  return false;
}

// --- build and device questions ---

bool AddressablesManager::IsNotUpdate() const {
  // The last three lines are markers, counted from the end because the number of lines before them
  // varies. With b1, b2, notUpdate, 7, rel the size is 5, so index 2 is the update marker, index 3
  // the group version and the last line the one IsRel compares.
  return groupLists.size() >= 3 && groupLists[groupLists.size() - 3] == "notUpdate";
}

bool AddressablesManager::IsRel() const { return groupLists.size() >= 3 && groupLists.back() == "rel"; }

std::string AddressablesManager::GetAddressableGroupVersion() const {
  return groupLists.size() >= 3 ? groupLists[groupLists.size() - 2] : std::string();
}

bool AddressablesManager::IsRelLog() const { return settingLists.size() >= 2 && settingLists[1] == "1"; }

std::int32_t AddressablesManager::GetServerIndex() const {
  std::int32_t index = 0;
  if (!settingLists.empty()) {
    const std::string& line = settingLists.front();
    std::int32_t parsed = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), parsed);
    // The whole line has to be a number in range: "12" gives 12, while "12a", " 12" or a value too
    // large for 32 bits leaves the index at 0, as does an empty list.
    if (error == std::errc() && end == line.data() + line.size()) index = parsed;
  }
  engine::Debug::Log("GetServerIndex=" + std::to_string(index));
  return index;
}

bool AddressablesManager::IsArm64() {
  isGetArm64 = true;
  // Platforms other than Android are taken as 64-bit without asking the plugin.
  if (!IsAndroid()) return true;
  // A call that brings no answer turns into an empty string and so counts as not 64-bit; the exact
  // text "true" is required.
  const std::string result = NativePluginCall::CallRetStr("Device", "isSupport64").value_or("");
  engine::Debug::Log("IsArm64--------------" + result);
  return result == "true";
}

std::string AddressablesManager::IsAvg() const {
  if (!IsAndroid()) return {};
  const engine::NativeValue key[] = {engine::NativeValue::String("avgbook")};
  const std::optional<std::string> result = NativePluginCall::CallRetStr("Func", "getXmlData", key);
  if (!result) {
    engine::Debug::Log("avgbook-------------- is null");
    return {};
  }
  engine::Debug::Log("avgbook--------------" + *result + " is null = " + (result->empty() ? "True" : "False"));
  // The plugin can answer with the literal word null, which is treated like no answer: the result
  // is empty and GetAddressableLable adds no label for it.
  return *result == "null" ? std::string() : *result;
}

// --- catalog ---

void AddressablesManager::SetCatLogHash(std::string_view hash) {
  // An empty or refused hash changes nothing, so the one set before stays in force.
  if (hash.empty() || !IsCatalogHashText(hash)) return;
  catalogHash = std::string(hash);
  hasCatalogHash = true;
}

void AddressablesManager::SetInternalIdTransformFunc() {
  engine::ContentSystem::instance().setInternalIdTransformFunc(
      [this](const engine::ResourceLocation& location) { return TransformInternalId(location); });
}

std::string AddressablesManager::TransformInternalId(const engine::ResourceLocation& location) const {
  // A location without bundle data can only be redirected by its key. One with data is read from
  // the streaming assets folder if its key is listed in the settings, and otherwise keeps its own
  // id.
  if (!location.HasData()) return TransformNoDataLocation(location);
  if (IsShippedBundle(location.PrimaryKey()))
    return engine::Path::Combine(
        {engine::Application::streamingAssetsPath(), "bundles", location.PrimaryKey()});
  return location.InternalId();
}

std::string AddressablesManager::TransformNoDataLocation(const engine::ResourceLocation& location) const {
  // Without a hash no file name can be built, so the id stays. With the hash ab12, RuntimeData
  // leads to settings_ab12.json and the content catalog to ab12.bundle, both under the catalog
  // path; other keys are not redirected.
  if (!hasCatalogHash) return location.InternalId();
  std::string path;
  if (location.PrimaryKey() == "RuntimeData")
    path = Corvane::KaBuild::getCatalogPath() + "settings_" + catalogHash + ".json";
  else if (location.PrimaryKey() == "AddressablesMainContentCatalog")
    path = Corvane::KaBuild::getCatalogPath() + catalogHash + ".bundle";
  else
    return location.InternalId();
  engine::Debug::Log("RuntimeData = " + path);
  return path;
}

bool AddressablesManager::IsShippedBundle(std::string_view primaryKey) const {
  // Keeps end() - 2 from stepping before the start of a list with fewer than two lines.
  if (groupLists.size() <= 2) return false;
  // The last two lines are left out of the search; with five lines, indexes 0 to 2 are compared.
  // The same iterator then serves as the "not found" result.
  const auto last = groupLists.end() - 2;
  return std::find(groupLists.begin(), last, primaryKey) != last;
}

// --- labels, locations, bundle cache ---

std::vector<std::string> AddressablesManager::GetAddressableLable() {
  // Exactly one Lua label is chosen. The small-pack question comes first, and the 64-bit question
  // decides only when its answer is no.
  std::vector<std::string> labels{IsMinLuaData() ? "lua_min" : IsArm64() ? "lua64" : "lua_android32", "default",
                                  "game_default", "build_default"};
  const std::string avg = IsAvg();
  if (!avg.empty()) labels.push_back(avg);
  for (const std::string& piece : SplitOn(engine::Prefs::GetString("groub_lables", ""), ";")) {
    // Labels already present are skipped, including ones added by this loop: a stored
    // "default;hd;hd" adds hd once and nothing else.
    if (std::find(labels.begin(), labels.end(), piece) != labels.end()) continue;
    engine::Debug::Log(piece);
    labels.push_back(piece);
  }
  return labels;
}

std::vector<engine::ResourceLocationPtr> AddressablesManager::GetAllResourceLocations() const {
  const auto start = std::chrono::steady_clock::now();
  std::vector<engine::ResourceLocationPtr> all;
  for (const auto& locator : engine::ContentSystem::instance().ResourceLocators()) {
    std::vector<engine::ResourceLocationPtr> distinct = locator->AllLocations();
    // Locations known to two locators appear twice. That does no harm to CollectBundleNames, which
    // merges by bundle name.
    all.insert(all.end(), distinct.begin(), distinct.end());
  }
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  engine::Debug::Log("GetAllResourceLocations use =========" + std::to_string(elapsed % 1000) + "ms");
  return all;
}

namespace {

void AddBundlesOf(const std::vector<engine::ResourceLocationPtr>& dependencies,
                  AddressablesManager::BundleMap& bundles) {
  for (const engine::ResourceLocationPtr& dependency : dependencies) {
    // The data test has to come before the options are dereferenced below.
    if (dependency == nullptr || !dependency->HasData()) continue;
    const engine::BundleRequestOptions& options = *dependency->BundleOptions();
    // Keyed by bundle name, so when two dependencies name the same bundle, the hash of the later
    // one stays.
    bundles[options.BundleName] = options.Hash;
  }
}

void AddBundlesOfKey(std::string_view key, AddressablesManager::BundleMap& bundles) {
  std::vector<engine::ResourceLocationPtr> found;
  engine::ContentSystem::instance().Locate(key, engine::kNoType, found);
  for (const engine::ResourceLocationPtr& location : found) AddBundlesOf(location->Dependencies(), bundles);
}

void KeepOnlyCurrentVersions(const AddressablesManager::BundleMap& bundles) {
  engine::BundleCache& cache = engine::ContentSystem::instance().bundleCache();
  // Works name by name: the listed hash stays and other cached versions of that bundle go. Bundles
  // missing from the map are not touched here; CleanAddressableCache deals with those.
  for (const auto& [name, hash] : bundles) cache.ClearOtherCachedVersions(name, engine::Hash128::Parse(hash));
}

}  // namespace

AddressablesManager::BundleMap AddressablesManager::CollectBundleNames(
    const std::vector<engine::ResourceLocationPtr>& keys) const {
  BundleMap bundles;
  for (const engine::ResourceLocationPtr& key : keys) {
    if (key == nullptr) continue;
    // Direct dependencies are used when there are some. Otherwise the primary key is looked up
    // again, and the dependencies of all locations found under it are collected.
    if (!key->Dependencies().empty())
      AddBundlesOf(key->Dependencies(), bundles);
    else
      AddBundlesOfKey(key->PrimaryKey(), bundles);
  }
  return bundles;
}

AddressablesManager::BundleMap AddressablesManager::CollectBundleNames(const std::vector<std::string>& keys) const {
  BundleMap bundles;
  for (const std::string& key : keys) AddBundlesOfKey(key, bundles);
  return bundles;
}

AddressablesManager::BundleMap AddressablesManager::ClearOldCAddressaableacheForBundle(
    const std::vector<engine::ResourceLocationPtr>& keys) const {
  BundleMap bundles = CollectBundleNames(keys);
  KeepOnlyCurrentVersions(bundles);
  return bundles;
}

AddressablesManager::BundleMap AddressablesManager::ClearOldCAddressaableacheForBundle(
    const std::vector<std::string>& keys) const {
  BundleMap bundles = CollectBundleNames(keys);
  KeepOnlyCurrentVersions(bundles);
  return bundles;
}

void AddressablesManager::CleanAddressableCache() const {
  // Also clears old versions of the bundles still in use, before the loop removes the bundles that
  // have gone.
  const BundleMap current = ClearOldCAddressaableacheForBundle(GetAllResourceLocations());
  engine::BundleCache& cache = engine::ContentSystem::instance().bundleCache();
  // Compares the recorded bundles with the current ones. With a and b recorded and b and c
  // current, a loses all its versions, b is skipped, and the record becomes b and c. It is written
  // after the loop, which still needs the old content.
  for (const auto& [name, hash] : BundleRecord::Read()) {
    if (current.count(name) != 0) continue;
    const bool cleared = cache.ClearAllCachedVersions(name);
    engine::Debug::Log("ClearAllCachedVersions===old==" + name + (cleared ? "True" : "False"));
  }
  BundleRecord::Write(current);
}

// --- loads and the cache ---

engine::Ref<AddressablesAsyncLoader> AddressablesManager::LoadAssetAsync(std::string_view addressPath,
                                                                         engine::TypeId assetType,
                                                                         bool isWaitForCompletion) {
  engine::Ref<Loader> loader;
  const char* pair = "LoadAssetAsync WaitForCompletion2";
  // A load in flight for the same address is shared, searched from the newest. It keeps the type
  // of the first request, as assetType matters only for a new loader. The asset cache is not
  // consulted, so a cached address is loaded again and FinishLoad swaps its entry.
  for (auto it = processingAddressablesAsyncLoader.rbegin(); it != processingAddressablesAsyncLoader.rend(); ++it) {
    if ((*it)->AddressPath == addressPath) {
      loader = *it;
      break;
    }
  }
  if (loader == nullptr) {
    pair = "LoadAssetAsync WaitForCompletion";
    loader = Loader::Get();
    processingAddressablesAsyncLoader.push_back(loader);
    // Init can end the loader at once, for instance on an unsupported type. As it is already in
    // the list, the next pass still finds it and reports the failure to Lua.
    loader->Init(addressPath, assetType);
  }
  if (isWaitForCompletion) {
    engine::Debug::Log(std::string(pair) + ":" + std::string(addressPath));
    // Completes the handle, not the loader: the asset reaches the cache and Lua hears of it when
    // the list is next advanced. A refused load has no valid handle to wait for.
    if (loader->handle.IsValid()) loader->handle.WaitForCompletion();
    engine::Debug::Log(std::string(pair) + " suc");
  }
  return loader;
}

bool AddressablesManager::HasAssetCached(std::string_view key) const {
  return assetsCaching.find(std::string(key)) != assetsCaching.end();
}

engine::Object* AddressablesManager::TryGetCached(std::string_view path) const {
  const auto found = assetsCaching.find(std::string(path));
  // A borrowed pointer: the reference stays with the cache, so a caller that keeps the object past
  // a release must take its own.
  return found == assetsCaching.end() ? nullptr : found->second.get();
}

void AddressablesManager::ReleaseAsset(std::string_view key) {
  const auto found = assetsCaching.find(std::string(key));
  if (found == assetsCaching.end()) return;
  engine::Debug::Log("ClearAssetsCache:" + found->first);
  // Moved out before the entry is erased, so the object is still alive when the content system is
  // told to release it, and the address is already gone from the cache by then.
  engine::Ref<engine::Object> object = std::move(found->second);
  assetsCaching.erase(found);
  engine::ContentSystem::instance().Release(object.get());
}

void AddressablesManager::ReleaseAsset(engine::Object* obj) {
  const auto found = std::find_if(assetsCaching.begin(), assetsCaching.end(),
                                  [obj](const auto& entry) { return entry.second.get() == obj; });
  // The cache entry may hold the last reference; without this one, erasing it could destroy the
  // object before Release gets the pointer. An object that is not cached is released all the same.
  engine::Ref<engine::Object> keep(obj);
  if (found != assetsCaching.end()) assetsCaching.erase(found);
  engine::ContentSystem::instance().Release(obj);
}

void AddressablesManager::ClearAssetsCache() {
  std::unordered_map<std::string, engine::Ref<engine::Object>> entries;
  // The cache is emptied before the first release, so anything a release sets off sees no entries
  // and cannot disturb the loop.
  entries.swap(assetsCaching);
  for (auto& [address, object] : entries) {
    engine::Debug::Log("ClearAssetsCache:" + address);
    engine::ContentSystem::instance().Release(object.get());
  }
}

engine::Routine AddressablesManager::Initialize() { co_return; }

// Looks once per frame and clears only when IsProsessRunning() is false; a load finishing after
// the clearing would put its asset back into the cache.
engine::Routine AddressablesManager::Cleanup() {
  while (IsProsessRunning()) co_await engine::NextFrame{};
  ClearAssetsCache();
}

void AddressablesManager::CleanLuaFunc() {
  if (luaFunc.callable() != nullptr) luaFunc.Release();
}

// --- the frame ---

void AddressablesManager::Update() {
  OnProsessDownloadStatus();
  // A frame either serves one queued atlas tag or advances the loaders. Serving sets the wait
  // count and the loader pass lowers it by one: after a serve with a count of 2, two frames
  // advance loaders and the third may serve the next tag.
  if (!callbacksAction.empty() && isWaitFrameRequestAtlas == 0)
    ServeQueuedAtlas();
  else
    OnProcessAddressablesAsyncLoader();
  luaCache_.Update();
  OnProsessingWebRequester();
  UpdateChangeScene();
}

void AddressablesManager::OnProsessDownloadStatus() {
  if (!downloadFunc.IsAlive()) return;
  for (std::size_t i = processingAddressablesAsyncLoader.size(); i-- > 0;) {
    // Held: the function may start or finish loads.
    engine::Ref<Loader> loader = processingAddressablesAsyncLoader[i];
    const engine::Value args[] = {engine::Value(loader->AddressPath),
                                  engine::Value(engine::MakeRef<engine::ScriptDownloadStatus>(loader->handle.GetDownloadStatus()))};
    downloadFunc.Call(std::span<const engine::Value>(args));
    // The script may have shortened the list by more than this entry. With i at 5 and two loaders
    // left, i becomes 2 and index 1 is visited next, instead of an index past the end.
    if (i > processingAddressablesAsyncLoader.size()) i = processingAddressablesAsyncLoader.size();
  }
}

void AddressablesManager::OnProcessAddressablesAsyncLoader() {
  if (isWaitFrameRequestAtlas > 0) --isWaitFrameRequestAtlas;
  for (std::size_t i = processingAddressablesAsyncLoader.size(); i-- > 0;) {
    // Advancing calls no script, so the list stays put until the loader is done.
    Loader* advanced = processingAddressablesAsyncLoader[i].get();
    advanced->Update();
    if (!advanced->IsDone()) continue;
    engine::Ref<Loader> loader = processingAddressablesAsyncLoader[i];
    // Dropped before Lua hears of it, so a load started from the notice is a new one.
    processingAddressablesAsyncLoader.erase(processingAddressablesAsyncLoader.begin() +
                                            static_cast<std::ptrdiff_t>(i));
    FinishLoad(*loader);
    // The Lua call in FinishLoad can shorten the list too, so the index is brought back into range
    // as in the download pass.
    if (i > processingAddressablesAsyncLoader.size()) i = processingAddressablesAsyncLoader.size();
  }
}

void AddressablesManager::FinishLoad(Loader& loader) {
  engine::Object* asset = loader.asset();
  const std::string address = loader.AddressPath;
  // The plain case is a loaded asset under a new address. The other branch takes both a load that
  // brought nothing and a second load of a cached address.
  if (asset != nullptr && !HasAssetCached(address)) {
    assetsCaching.emplace(address, engine::Ref<engine::Object>(asset));
  } else {
    engine::Debug::LogError("OnProcessAddressablesAsyncLoader---------------has no find or load 2 count error:" +
                            address);
    // Does nothing if the address is not cached. For a second load it gives the old reference back
    // first, because emplace would not overwrite an existing entry and the new asset would be
    // lost.
    ReleaseAsset(address);
    if (asset != nullptr) assetsCaching.emplace(address, engine::Ref<engine::Object>(asset));
  }
  // Comes last, so a script that asks for the address from inside the call finds the cache already
  // up to date.
  CallLoadFinished(asset != nullptr, address);
}

void AddressablesManager::CallLoadFinished(bool loaded, const std::string& address) const {
  if (!luaFunc.IsAlive()) return;
  const engine::Value args[] = {engine::Value(loaded), engine::Value(address)};
  luaFunc.Call(std::span<const engine::Value>(args));
}

void AddressablesManager::RemoveInFlight(const Loader* loader) {
  auto& list = processingAddressablesAsyncLoader;
  list.erase(std::remove_if(list.begin(), list.end(), [loader](const auto& l) { return l.get() == loader; }),
             list.end());
}

// --- memory ---

void AddressablesManager::GC(float time) { StartRoutine(DelayedGC(time)); }

engine::Routine AddressablesManager::DelayedGC(float time) {
  co_await engine::Seconds{time};
  GCFunc();
}

void AddressablesManager::GCFunc() {
  engine::Debug::Log("AddresssableManager---->GC");
  // Lua collects first, so engine objects held only by dead script values can count as unused in
  // the unload that follows. The manager is fetched again for the second pass, and a null one just
  // skips it.
  if (Corvane::LuaManager* lua = KaLuaHelp::getLuaManager()) lua->LuaGC();
  // Host memory is freed with its last reference: there is no managed heap to collect.
  engine::UnusedAssets::UnloadUnusedAssets();
  if (Corvane::LuaManager* lua = KaLuaHelp::getLuaManager()) lua->LuaGC();
}

// --- web downloads ---

engine::Ref<ResourceWebRequester> AddressablesManager::DownloadWebResourceAsync(std::string_view url) {
  engine::Ref<ResourceWebRequester> requester = ResourceWebRequester::Get();
  requester->Init(url, url, engine::MakeRef<engine::DownloadHandlerBuffer>(), true);
  // Queued, not started: OnProsessingWebRequester starts it when a slot is free, in the order of
  // the requests.
  webRequesterQueue.push_back(requester);
  return requester;
}

void AddressablesManager::OnProsessingWebRequester() {
  // Finished downloads leave before the queue is looked at, so their slots are filled in the same
  // frame. With a limit of 5, five running and two of them done, two queued requests start now.
  // Walking backwards keeps the remaining indexes right while erasing.
  for (std::size_t i = prosessingWebRequester.size(); i-- > 0;) {
    prosessingWebRequester[i]->Update();
    if (prosessingWebRequester[i]->IsDone())
      prosessingWebRequester.erase(prosessingWebRequester.begin() + static_cast<std::ptrdiff_t>(i));
  }
  while (prosessingWebRequester.size() < static_cast<std::size_t>(MAX_ASSETBUNDLE_CREATE_NUM) &&
         !webRequesterQueue.empty()) {
    engine::Ref<ResourceWebRequester> next = std::move(webRequesterQueue.front());
    webRequesterQueue.pop_front();
    next->Start();
    prosessingWebRequester.push_back(std::move(next));
  }
}

void AddressablesManager::LoadinitUguiRes() {
  // If the class is not registered, the load gets kNoType, which Init refuses, so it ends as a
  // failure and not as an untyped load.
  const engine::ClassInfo* shaderMap = engine::TypeRegistry::Global().FindClass("ShaderMapSO");
  LoadAssetAsync("Assets/AssetPackage/shader/ShaderMapSO.asset",
                 shaderMap != nullptr ? shaderMap->type() : engine::kNoType, false);
  // The returned references can be dropped, since the in-flight list holds the loaders until they
  // are done.
  LoadAssetAsync("logintexture", engine::SpriteAtlas::StaticTypeId(), false);
  LoadAssetAsync("Assets/AssetPackage/login/Main_Login_Dialog.prefab", engine::GameObject::StaticTypeId(), false);
}

// --- scene change ---

void AddressablesManager::ChangeAddressableScene(std::string_view scenePath, LuaFunc lua) {
  engine::ContentSystem& content = engine::ContentSystem::instance();
  if (sceneAsy.IsValid()) content.Release(sceneAsy);
  engine::Debug::Log("ChangeAddressableScene scenePath = " + std::string(scenePath));
  sceneAsy = content.LoadSceneAsync(scenePath, engine::LoadSceneMode::Single, true, 100);
  // Set before the completion handler is added, so a completion that arrives at once already finds
  // the new function.
  luaChangeSceneFunc = Corvane::ScriptFunction::From(lua);
  // Captures the shared cell and not this object. OnDestroy nulls the cell, so a scene that
  // finishes loading after that reaches nobody.
  sceneAsy.Completed([self = self_](engine::AsyncOperationHandle handle) {
    if (*self != nullptr) (*self)->OnSceneLoaded(handle);
  });
}

void AddressablesManager::UpdateChangeScene() {
  // Progress is reported while the load runs; once the handle is done, the last call belongs to
  // OnSceneLoaded.
  if (luaChangeSceneFunc.callable() == nullptr || !sceneAsy.IsValid() || sceneAsy.IsDone()) return;
  const float progress = sceneAsy.PercentComplete();
  engine::Debug::Log("key = scene,OnSceneLoaded pregress=" + std::to_string(progress));
  // 1 is kept for the completion call.
  if (progress < 1.0f) luaChangeSceneFunc.Call(engine::Value(progress));
}

void AddressablesManager::OnSceneLoaded(const engine::AsyncOperationHandle& handle) {
  // A later change replaced this one.
  if (!(handle == sceneAsy)) return;
  if (handle.Status() != engine::AsyncOperationStatus::Succeeded) {
    engine::Debug::LogError("Failed to load scene at address ");
    return;
  }
  engine::Debug::Log("ChangeAddressableScene Succeeded");
  // Taken out of the member before the call, so a script that starts another scene change from
  // inside it can set a new function there without this one clearing it afterwards.
  Corvane::ScriptFunction func = std::move(luaChangeSceneFunc);
  luaChangeSceneFunc.Release();
  func.Call(engine::Value(std::int32_t{1}));
  func.Release();
  handle.Scene().ActivateAsync();
}

// --- atlases ---

namespace {

void SendAtlasEvent(std::int32_t event, const std::string& tag) {
  const engine::Value args[] = {engine::Value(tag)};
  KaLuaHelp::SendEventToLua(event, args);
}

}  // namespace

engine::Ref<engine::SpriteAtlas> AddressablesManager::CachedAtlas(const std::string& tag) const {
  // The cast gives null both for a tag that is not cached and for a cached asset that is not an
  // atlas.
  return engine::Ref<engine::SpriteAtlas>(dynamic_cast<engine::SpriteAtlas*>(TryGetCached(tag)));
}

void AddressablesManager::RequestAtlas(const std::string& tag, engine::SpriteAtlasRequests::Answer callback) {
  // This tag gets neither an event nor an answer.
  if (tag == "Sample") return;
  SendAtlasEvent(KaEventID::REQUEST_ATLAS, tag);
  // A cached atlas is answered inside this call, even while other requests are queued.
  if (HasAssetCached(tag)) {
    if (callback) callback(CachedAtlas(tag));
    SendAtlasEvent(KaEventID::REQUEST_ATLAS_SUC, tag);
    return;
  }
  // With the flag set, requests wait in the queue and Update serves them tag by tag. Without it,
  // each request gets its own routine, and requests for the same tag still share one loader
  // through LoadAssetAsync.
  if (isWaitForRequestAtlas) {
    engine::Debug::Log("awit RequestAtlas:" + tag);
    callbacksAction.Add(tag, std::move(callback));
    return;
  }
  engine::Debug::Log("RequestAtlas:" + tag);
  engine::Ref<Loader> loader = LoadAssetAsync(tag, engine::SpriteAtlas::StaticTypeId(), false);
  StartRoutine(WaitForAtlas(tag, std::move(loader), std::move(callback)));
}

engine::Routine AddressablesManager::WaitForAtlas(std::string tag, engine::Ref<Loader> loader,
                                                  engine::SpriteAtlasRequests::Answer callback) {
  // The loader may be handed out again once done; its handle is what we wait on.
  const engine::AsyncOperationHandle handle = loader->handle;
  if (handle.IsValid() && !handle.IsDone()) co_await engine::Until{[&handle] { return handle.IsDone(); }};
  // A finished handle does not mean the asset is cached yet; that takes a loader pass, which is
  // run here by hand.
  if (!loader->IsDone()) {
    // Makes the wait count non-zero, so Update takes the loader branch even when atlases are
    // queued. That branch lowers the count again, leaving it as it was.
    ++isWaitFrameRequestAtlas;
    Update();
  }
  if (handle.IsValid() && handle.Status() == engine::AsyncOperationStatus::Succeeded) {
    engine::Debug::Log("RequestAtlas Suc:" + tag);
    if (callback) callback(CachedAtlas(tag));
    SendAtlasEvent(KaEventID::REQUEST_ATLAS_SUC, tag);
  }
}

engine::Ref<engine::SpriteAtlas> AddressablesManager::LoadAtlasNow(const std::string& tag) {
  engine::Ref<Loader> loader = LoadAssetAsync(tag, engine::SpriteAtlas::StaticTypeId(), false);
  const engine::AsyncOperationHandle handle = loader->handle;
  if (handle.IsValid()) handle.WaitForCompletion();
  // Copies the finished handle's result into the loader now instead of in the next frame's pass.
  loader->Update();
  // Left in the list, the loader would be finished a second time by the frame pass, which would
  // take it for a double load and report it to Lua again.
  RemoveInFlight(loader.get());
  if (!handle.IsValid() || handle.Status() != engine::AsyncOperationStatus::Succeeded) return nullptr;
  engine::Object* asset = loader->asset();
  // The asset can be null although the handle succeeded, when Update found a result of another
  // type. Such a result is given back below, and Lua is told the load failed.
  if (asset != nullptr && !HasAssetCached(tag)) {
    assetsCaching.emplace(tag, engine::Ref<engine::Object>(asset));
  } else if (handle.Result() != nullptr) {
    // Not cached, so the load's reference would be held by nobody.
    engine::ContentSystem::instance().Release(handle.Result().get());
  }
  CallLoadFinished(asset != nullptr, tag);
  return CachedAtlas(tag);
}

void AddressablesManager::ServeQueuedAtlas() {
  const std::string tag = callbacksAction.FirstTag();
  const std::size_t waiting = callbacksAction.size();
  engine::Ref<engine::SpriteAtlas> atlas = HasAssetCached(tag) ? CachedAtlas(tag) : LoadAtlasNow(tag);
  // Taken after the load and before any answer runs. An answer that requests another atlas then
  // adds to the queue without disturbing the loop below.
  std::vector<AtlasWaitList::Answer> answers = callbacksAction.TakeFirst();
  for (const AtlasWaitList::Answer& answer : answers) {
    // The atlas is null when the load failed; the waiting requests are answered anyway, so none
    // stays queued.
    if (answer) answer(atlas);
    SendAtlasEvent(KaEventID::REQUEST_ATLAS_SUC, tag);
  }
  engine::Debug::Log(std::to_string(waiting) + tag + std::to_string(engine::Time::time()) + " callbackList.Count" +
                     std::to_string(answers.size()));
  isWaitFrameRequestAtlas = isWaitFrameCount;
}

}  // namespace VeViruzirudo
