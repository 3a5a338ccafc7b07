#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/AsyncOperationHandle.h"
#include "engine/content/BundleCache.h"
#include "engine/content/BundleProvider.h"
#include "engine/content/CatalogCache.h"
#include "engine/content/ContentSignatureVerifier.h"
#include "engine/content/MergeMode.h"
#include "engine/content/ResourceLocator.h"
#include "engine/core/ISystem.h"
#include "engine/core/SceneManager.h"

namespace engine {

class ContentSceneSource;

// The addressable asset system: runtime settings and catalogs, locations by
// key, catalog update checks, download sizes and downloads, typed, merged
// and scene loads by address, handles with reference counts, the bundle
// cache. Main thread only; operations advance once per frame (after
// Update) and inside blocking waits. docs/engine-content.md has the flow.
class ContentSystem : public ISystem {
 public:
  static constexpr const char* kRuntimeDataKey = "RuntimeData";

  static ContentSystem& instance();

  // --- configuration ---
  // Applied to every location before it loads (settings, catalogs, bundles,
  // assets); answers the id to load from. Empty: ids are used as they are.
  using InternalIdTransform = std::function<std::string(const ResourceLocation&)>;
  void setInternalIdTransformFunc(InternalIdTransform transform) { transform_ = std::move(transform); }
  const InternalIdTransform& internalIdTransformFunc() const noexcept { return transform_; }
  std::string TransformInternalId(const ResourceLocation& location) const;

  // "{Name}" placeholders in settings and catalog ids. Built in, evaluated
  // when used: StreamingAssets, PersistentData. Unknown names stay as written.
  void SetVariable(std::string name, std::string value);
  std::string ExpandVariables(std::string_view text) const;

  // Bundle transfers at once (the settings' value once initialised).
  int maxConcurrentWebRequests() const noexcept { return maxConcurrent_; }
  void setMaxConcurrentWebRequests(int count) { maxConcurrent_ = count < 1 ? 1 : count; }
  int webRequestTimeout() const noexcept { return timeout_; }

  // The content key (a PEM Ed25519 public key, the app package's). Once set,
  // every catalog, downloaded, cached or shipped, must carry a signature by
  // it; without one, catalogs load unsigned. False (key unchanged) with the
  // reason when `pem` is not such a key. Local bundle files are then checked
  // against the catalog's SHA-256 too, as downloads always are.
  bool SetContentPublicKey(std::string_view pem, std::string& error);
  void ClearContentPublicKey();
  // Null when no key is set. Shared, so a check under way keeps the key it began with.
  const std::shared_ptr<const ContentSignatureVerifier>& contentVerifier() const noexcept { return verifier_; }

  // persistentDataPath + "/com.corvane.addressables/": the catalog copies.
  std::string CatalogCachePath() const;
  CatalogCache catalogCache() const { return CatalogCache(CatalogCachePath()); }
  // persistentDataPath + "/com.corvane.bundles": one folder per bundle and hash.
  BundleCache& bundleCache();

  // --- operations ---
  // Reads the runtime settings (location "RuntimeData", default
  // "{StreamingAssets}/aa/settings.json") and loads their catalogs: the
  // cached copy when one is intact, else the catalog shipped beside the settings.
  AsyncOperationHandle InitializeAsync(std::string settingsId = "");
  bool isInitialized() const noexcept { return initialized_; }
  // Asks the server for each catalog's current hash; a catalog whose hash
  // differs from the cached copy (or that has none) is fetched, checked,
  // stored as the cached copy and takes effect at once. Result: CatalogIds().
  AsyncOperationHandle CheckForCatalogUpdates();

  // Bytes of the bundles behind the keys that are not in the bundle cache yet.
  AsyncOperationHandle GetDownloadSizeAsync(const std::vector<std::string>& keys);
  AsyncOperationHandle GetDownloadSizeAsync(std::string_view key);
  // Brings the bundles the locations depend on into the cache.
  AsyncOperationHandle DownloadDependenciesAsync(const std::vector<ResourceLocationPtr>& locations);
  AsyncOperationHandle DownloadDependenciesAsync(const std::vector<std::string>& keys, MergeMode mode);

  AsyncOperationHandle LoadAssetAsync(std::string_view key, TypeId type);
  template <class T>
  AsyncOperationHandle LoadAssetAsync(std::string_view key) {
    return LoadAssetAsync(key, T::StaticTypeId());
  }
  AsyncOperationHandle LoadAssetAsync(const ResourceLocationPtr& location, TypeId type);
  // One load of every location the keys give (merged by `mode`) of `type`;
  // Results() in location order. Fails when any of them fails.
  AsyncOperationHandle LoadAssetsAsync(const std::vector<std::string>& keys, MergeMode mode, TypeId type);
  AsyncOperationHandle LoadSceneAsync(std::string_view key, LoadSceneMode mode = LoadSceneMode::Single,
                                      bool activateOnLoad = true, int priority = 100);
  AsyncOperationHandle LoadResourceLocationsAsync(const std::vector<std::string>& keys, MergeMode mode,
                                                  TypeId type = kNoType);

  // Gives one reference back.
  void Release(AsyncOperationHandle& handle);
  // Releases one reference of the load that gave `object`; false when no load did.
  bool Release(const Object* object);

  // --- locators ---
  const std::vector<std::unique_ptr<ResourceLocator>>& ResourceLocators() const noexcept { return locators_; }
  // Locations under `key` in every locator, in locator order.
  bool Locate(std::string_view key, TypeId type, std::vector<ResourceLocationPtr>& out) const;
  std::vector<ResourceLocationPtr> Merge(const std::vector<std::string>& keys, MergeMode mode, TypeId type) const;

  // --- frame ---
  void Tick(FramePhase phase) override;
  // One pass: bundle transfers, then every running operation.
  void Step();
  // Pumps transfers and steps until `operation` is done.
  bool WaitFor(ContentOperation& operation);
  // Runs `action` on the next step.
  void Post(std::function<void()> action);

  // For tests: drops every operation, locator and setting (not the files).
  void Reset();

  // --- used by the operations ---
  BundleProvider& bundles() { return *bundles_; }
  ContentSceneSource& sceneSource();
  struct CatalogRecord {
    std::string locatorId;
    std::string primaryKey;
    std::string stem;  // cache file stem
    std::string remoteHash;
    std::string remoteCatalog;
  };
  const std::vector<CatalogRecord>& catalogs() const noexcept { return catalogs_; }
  // Replaces (or adds) the locator with that id.
  void InstallLocator(std::unique_ptr<ResourceLocator> locator);
  void InstallCatalogs(std::vector<std::unique_ptr<ResourceLocator>> locators, std::vector<CatalogRecord> records,
                       int maxConcurrent, int timeout);
  // Drops one handle reference; the last one lets the operation give back
  // what it holds (a load still running stops).
  void ReleaseOperation(ContentOperation& operation);
  // Starts `operation` (advanced from the next step on) and answers a handle.
  AsyncOperationHandle Track(Ref<ContentOperation> operation);

 private:
  ContentSystem();
  ~ContentSystem() override;
  void EnsureRegistered();
  AsyncOperationHandle Failed(std::string debugName, std::string error);

  InternalIdTransform transform_;
  std::map<std::string, std::string, std::less<>> variables_;
  int maxConcurrent_ = 3;
  int timeout_ = 0;
  bool initialized_ = false;
  bool registered_ = false;
  std::shared_ptr<const ContentSignatureVerifier> verifier_;
  std::unique_ptr<BundleCache> bundleCache_;
  std::string bundleCacheRoot_;
  std::unique_ptr<BundleProvider> bundles_;
  std::unique_ptr<ContentSceneSource> sceneSource_;
  std::vector<std::unique_ptr<ResourceLocator>> locators_;
  std::vector<CatalogRecord> catalogs_;
  std::vector<Ref<ContentOperation>> running_;
  std::vector<std::function<void()>> posted_;
  // Loads shared by location and type.
  std::map<std::pair<const ResourceLocation*, TypeId>, Ref<ContentOperation>> loads_;
};

}  // namespace engine
