/*
 * Takes content requests from key to finished operation. A request looks its keys up in the
 * installed locators, creates an operation and hands it to Track, which queues it for Step; Step
 * runs from the frame's Tick, or repeatedly inside WaitFor. Single-asset loads are also kept in
 * loads_, so a repeated request shares the operation until its last release removes it. The
 * provider should be asked about downloads after bundleCache(), which points the cache at the
 * current data folder.
 */
#include "engine/content/ContentSystem.h"

#include <algorithm>
#include <unordered_set>

#include "engine/content/AssetDecoders.h"
#include "engine/content/CatalogUpdateOperation.h"
#include "engine/content/CompletedOperation.h"
#include "engine/content/ContentSceneOperation.h"
#include "engine/content/ContentSceneSource.h"
#include "engine/content/DownloadOperation.h"
#include "engine/content/InitializeOperation.h"
#include "engine/content/LoadAssetOperation.h"
#include "engine/content/MergedLoadOperation.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Runtime.h"
#include "engine/web/WebSystem.h"

namespace engine {

ContentSystem& ContentSystem::instance() {
  static ContentSystem* system = new ContentSystem();  // lives to process exit
  return *system;
}

// The provider starts with an empty cache root; bundleCache() supplies the real one on first use.
ContentSystem::ContentSystem()
    : bundles_(std::make_unique<BundleProvider>(BundleCache(""))),
      sceneSource_(std::make_unique<ContentSceneSource>()) {
  SceneManager::AddSceneSource(sceneSource_.get());
  // Catalog type names are looked up before any decode runs: the decoders
  // register the asset types they know.
  AssetDecoders::instance();
}

ContentSystem::~ContentSystem() = default;

void ContentSystem::EnsureRegistered() {
  // Reset leaves this flag alone, so the system stays registered and is not added to the runtime
  // twice.
  if (registered_) return;
  registered_ = true;
  Runtime::AddSystem(this, FramePhase::AfterUpdate);
}

std::string ContentSystem::TransformInternalId(const ResourceLocation& location) const {
  return transform_ ? transform_(location) : location.InternalId();
}

void ContentSystem::SetVariable(std::string name, std::string value) { variables_[std::move(name)] = std::move(value); }

// Replaces "{Name}" by its value: with Host set to "h", "{Host}/x" becomes "h/x". Values from
// SetVariable win over the two built-in names, and an unknown placeholder stays in the text as it
// was.
std::string ContentSystem::ExpandVariables(std::string_view text) const {
  if (text.find('{') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() + 32);
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('{', at);
    const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
    // Covers both a text with no further brace and an unclosed one; the rest is copied unchanged.
    if (close == std::string_view::npos) {
      out.append(text.substr(at));
      break;
    }
    out.append(text.substr(at, open - at));
    const std::string_view name = text.substr(open + 1, close - open - 1);
    if (const auto found = variables_.find(name); found != variables_.end()) {
      out.append(found->second);
    } else if (name == "StreamingAssets") {
      out.append(Application::streamingAssetsPath());
    } else if (name == "PersistentData") {
      out.append(Application::persistentDataPath());
    } else {
      out.append(text.substr(open, close - open + 1));
    }
    // Continues behind the closing brace of the source text, so placeholders inside an inserted
    // value are not expanded and a value cannot cause endless replacement.
    at = close + 1;
  }
  return out;
}

std::string ContentSystem::CatalogCachePath() const {
  return Application::persistentDataPath() + "/com.corvane.addressables/";
}

BundleCache& ContentSystem::bundleCache() {
  const std::string root = Application::persistentDataPath() + "/com.corvane.bundles";
  // The root changes only while the provider is idle, so work in progress keeps its cache. Until
  // then the old cache is returned, and a later call tries again.
  if (root != bundleCacheRoot_ && bundles_->idle()) {
    bundleCacheRoot_ = root;
    bundles_->setCache(BundleCache(root));
  }
  return bundles_->cache();
}

ContentSceneSource& ContentSystem::sceneSource() { return *sceneSource_; }

AsyncOperationHandle ContentSystem::Track(Ref<ContentOperation> operation) {
  EnsureRegistered();
  bundleCache();
  AsyncOperationHandle handle(operation);
  // An operation that is already done needs no steps and stays out of the queue. The handle is
  // made first because the push moves the Ref away.
  if (!operation->isDone()) running_.push_back(std::move(operation));
  return handle;
}

// The failure shows on the next step, not inside the call. The error must not be empty, since
// CompletedOperation takes an empty one as success.
AsyncOperationHandle ContentSystem::Failed(std::string debugName, std::string error) {
  return Track(Ref<ContentOperation>(new CompletedOperation(std::move(debugName), std::move(error))));
}

AsyncOperationHandle ContentSystem::InitializeAsync(std::string settingsId) {
  bundleCache();
  return Track(Ref<ContentOperation>(new InitializeOperation(std::move(settingsId))));
}

AsyncOperationHandle ContentSystem::CheckForCatalogUpdates() {
  if (!initialized_) return Failed("CheckForCatalogUpdates", "the content system is not initialised");
  return Track(Ref<ContentOperation>(new CatalogUpdateOperation()));
}

void ContentSystem::InstallLocator(std::unique_ptr<ResourceLocator> locator) {
  for (auto& existing : locators_) {
    if (existing->LocatorId() == locator->LocatorId()) {
      // Replacing in place keeps the locator's position, and with it the order in which Locate
      // appends its matches.
      existing = std::move(locator);
      return;
    }
  }
  locators_.push_back(std::move(locator));
}

void ContentSystem::InstallCatalogs(std::vector<std::unique_ptr<ResourceLocator>> locators,
                                    std::vector<CatalogRecord> records, int maxConcurrent, int timeout) {
  // Replaces the whole set of locators, unlike InstallLocator, which swaps or adds one.
  locators_ = std::move(locators);
  catalogs_ = std::move(records);
  setMaxConcurrentWebRequests(maxConcurrent);
  timeout_ = timeout;
  initialized_ = true;
}

bool ContentSystem::Locate(std::string_view key, TypeId type, std::vector<ResourceLocationPtr>& out) const {
  bool any = false;
  // The call stands left of || so that it runs for each locator even after one has matched.
  for (const auto& locator : locators_) any = locator->Locate(key, type, out) || any;
  return any;
}

// Combines the matches of several keys. If A finds [1, 2] and B finds [2, 3], None and UseFirst
// give [1, 2], Union gives [1, 2, 3], and the remaining mode, the intersection, gives [2].
std::vector<ResourceLocationPtr> ContentSystem::Merge(const std::vector<std::string>& keys, MergeMode mode,
                                                      TypeId type) const {
  std::vector<ResourceLocationPtr> result;
  if (mode == MergeMode::None || mode == MergeMode::UseFirst) {
    for (const std::string& key : keys) {
      if (Locate(key, type, result)) break;
    }
    return result;
  }
  std::vector<std::vector<ResourceLocationPtr>> perKey;
  for (const std::string& key : keys) {
    perKey.emplace_back();
    Locate(key, type, perKey.back());
  }
  // Locations are compared by pointer: one location found under two keys counts once, while two
  // separate locations with equal ids both stay.
  std::unordered_set<const ResourceLocation*> seen;
  if (mode == MergeMode::Union) {
    for (const auto& list : perKey) {
      for (const ResourceLocationPtr& location : list) {
        if (seen.insert(location.get()).second) result.push_back(location);
      }
    }
    return result;
  }
  // Without keys there is no front() to start from, and begin() + 1 below would be invalid.
  if (perKey.empty()) return result;
  for (const ResourceLocationPtr& location : perKey.front()) {
    const bool everywhere = std::all_of(perKey.begin() + 1, perKey.end(), [&](const auto& list) {
      return std::any_of(list.begin(), list.end(), [&](const auto& other) { return other == location; });
    });
    // The result keeps the order of the first key's list; seen drops repeats within that list.
    if (everywhere && seen.insert(location.get()).second) result.push_back(location);
  }
  return result;
}

AsyncOperationHandle ContentSystem::GetDownloadSizeAsync(std::string_view key) {
  return GetDownloadSizeAsync(std::vector<std::string>{std::string(key)});
}

AsyncOperationHandle ContentSystem::GetDownloadSizeAsync(const std::vector<std::string>& keys) {
  bundleCache();
  std::vector<ResourceLocationPtr> locations;
  // A key without a match adds nothing, so unknown keys lead to a size of 0 and not to a failure.
  for (const std::string& key : keys) Locate(key, kNoType, locations);
  Ref<CompletedOperation> operation(new CompletedOperation("GetDownloadSize"));
  for (const ResourceLocationPtr& bundle : BundleSet::BundlesOf(locations)) {
    // Bundles that need no download are left out. The id is transformed first, so the provider
    // judges the place the bundle would really be loaded from.
    if (bundles_->NeedsDownload(*bundle, TransformInternalId(*bundle)) && bundle->BundleOptions() != nullptr) {
      operation->size += bundle->BundleOptions()->BundleSize;
    }
  }
  return Track(operation);
}

AsyncOperationHandle ContentSystem::DownloadDependenciesAsync(const std::vector<ResourceLocationPtr>& locations) {
  bundleCache();
  std::vector<ResourceLocationPtr> needed;
  for (const ResourceLocationPtr& bundle : BundleSet::BundlesOf(locations)) {
    if (bundles_->NeedsDownload(*bundle, TransformInternalId(*bundle))) needed.push_back(bundle);
  }
  if (needed.empty()) {
    // Nothing to transfer: done before the call returns.
    Ref<CompletedOperation> operation(new CompletedOperation("DownloadDependencies"));
    // Finished before Track sees it, so Track does not queue it.
    operation->FinishNow();
    return Track(operation);
  }
  return Track(Ref<ContentOperation>(new DownloadOperation(std::move(needed))));
}

AsyncOperationHandle ContentSystem::DownloadDependenciesAsync(const std::vector<std::string>& keys, MergeMode mode) {
  return DownloadDependenciesAsync(Merge(keys, mode, kNoType));
}

AsyncOperationHandle ContentSystem::LoadAssetAsync(std::string_view key, TypeId type) {
  std::vector<ResourceLocationPtr> locations;
  if (!Locate(key, type, locations)) {
    return Failed("LoadAsset " + std::string(key), "no location for key " + std::string(key) + " of type " +
                                                        std::string(type == kNoType ? "any" : TypeIds::NameOf(type)));
  }
  // When several locations match, the first one is loaded; locators are searched in their
  // installed order.
  return LoadAssetAsync(locations.front(), type);
}

AsyncOperationHandle ContentSystem::LoadAssetAsync(const ResourceLocationPtr& location, TypeId type) {
  // The type is part of the key, so the same location asked for as two types gives two operations.
  const auto key = std::make_pair(location.get(), type);
  // A failed load is not shared: asking again (the network may be back) starts afresh.
  if (const auto found = loads_.find(key);
      found != loads_.end() && found->second->status() != AsyncOperationStatus::Failed) {
    return AsyncOperationHandle(found->second);
  }
  Ref<ContentOperation> operation(new LoadAssetOperation(location, type));
  // Overwrites a failed operation if one is stored here; handles to the old one still refer to it.
  loads_[key] = operation;
  return Track(operation);
}

AsyncOperationHandle ContentSystem::LoadAssetsAsync(const std::vector<std::string>& keys, MergeMode mode,
                                                    TypeId type) {
  std::vector<ResourceLocationPtr> locations = Merge(keys, mode, type);
  if (locations.empty()) return Failed("LoadAssets", "no locations for the keys");
  return Track(Ref<ContentOperation>(new MergedLoadOperation(locations, type)));
}

AsyncOperationHandle ContentSystem::LoadSceneAsync(std::string_view key, LoadSceneMode mode, bool activateOnLoad,
                                                   int priority) {
  std::vector<ResourceLocationPtr> locations;
  Locate(key, kNoType, locations);
  // The key may also match ordinary assets, for example through a label, so the first location
  // that is a scene is picked.
  const auto scene = std::find_if(locations.begin(), locations.end(), [](const auto& l) { return l->IsScene(); });
  if (scene == locations.end()) return Failed("LoadScene " + std::string(key), "no scene at address " + std::string(key));
  return Track(Ref<ContentOperation>(new ContentSceneOperation(*scene, mode, activateOnLoad, priority)));
}

AsyncOperationHandle ContentSystem::LoadResourceLocationsAsync(const std::vector<std::string>& keys, MergeMode mode,
                                                               TypeId type) {
  Ref<CompletedOperation> operation(new CompletedOperation("LoadResourceLocations"));
  // The locations are readable at once, although the operation itself completes on the next step.
  operation->locations = Merge(keys, mode, type);
  return Track(operation);
}

void ContentSystem::Release(AsyncOperationHandle& handle) { handle.Release(); }

// Finds the single-asset load whose result is this object and drops one reference from it.
bool ContentSystem::Release(const Object* object) {
  if (object == nullptr) return false;
  for (const auto& [key, operation] : loads_) {
    if (operation->result.get() == object) {
      ReleaseOperation(*operation);
      // Returning at once matters: ReleaseOperation may erase this element from loads_, and the
      // loop could not go on from it.
      return true;
    }
  }
  Debug::LogWarning("Release: no content load holds " + object->name());
  return false;
}

void ContentSystem::Post(std::function<void()> action) { posted_.push_back(std::move(action)); }

void ContentSystem::Tick(FramePhase) { Step(); }

void ContentSystem::Step() {
  std::vector<std::function<void()>> posted;
  // Swapping empties posted_ before the actions run, so an action may post another without
  // disturbing the loop; the new one waits for the next step.
  posted.swap(posted_);
  for (auto& action : posted) action();
  bundles_->Step(maxConcurrent_);
  // Operations started during this pass run from the next one.
  std::vector<Ref<ContentOperation>> running = running_;
  // Walks a copy, which also holds a reference to each operation, so a release during the pass
  // cannot destroy one that is still to be visited.
  for (const Ref<ContentOperation>& operation : running) {
    if (!operation->isDone()) operation->Step();
  }
  std::erase_if(running_, [](const Ref<ContentOperation>& operation) { return operation->isDone(); });
  // A second turn for the provider, after the operations have had theirs, so it need not wait a
  // frame to see what they asked for.
  bundles_->Step(maxConcurrent_);
}

bool ContentSystem::WaitFor(ContentOperation& operation) {
  // Handlers run by Step may release the last handle; this reference keeps the operation valid for
  // the loop condition.
  Ref<ContentOperation> keep(&operation);
  while (!operation.isDone()) {
    // An unfinished scene operation whose scene is already valid ends the wait with false, so
    // false means "not done" and not "failed".
    if (dynamic_cast<ContentSceneOperation*>(&operation) != nullptr && operation.scene.isValid()) return false;
    // The frame loop is blocked here, so web transfers are pumped by hand before each step.
    WebSystem::instance().Pump(1);
    Step();
  }
  Step();  // posted completion handlers
  return true;
}

bool ContentSystem::SetContentPublicKey(std::string_view pem, std::string& error) {
  auto verifier = ContentSignatureVerifier::FromPem(pem, error);
  // A refused key leaves the verifier already in force untouched.
  if (!verifier) return false;
  verifier_ = std::move(verifier);
  // The check of local bundles goes with the key: switched on here and off in
  // ClearContentPublicKey.
  bundles_->setCheckLocalBundles(true);
  return true;
}

void ContentSystem::ClearContentPublicKey() {
  verifier_.reset();
  bundles_->setCheckLocalBundles(false);
}

void ContentSystem::Reset() {
  // Loads give back what they hold before the provider is cleared further down.
  for (const auto& [key, operation] : loads_) operation->OnReleased();
  loads_.clear();
  running_.clear();
  posted_.clear();
  bundles_->Clear();
  sceneSource_->Clear();
  locators_.clear();
  catalogs_.clear();
  variables_.clear();
  transform_ = nullptr;
  ClearContentPublicKey();
  maxConcurrent_ = 3;
  timeout_ = 0;
  initialized_ = false;
  // An empty root never equals the computed path, so the next bundleCache() call on an idle
  // provider sets up the cache anew.
  bundleCacheRoot_.clear();
}

// Drops one reference; the last one also stops the operation, forgets it as a shared load and lets
// it give back what it holds.
void ContentSystem::ReleaseOperation(ContentOperation& operation) {
  if (!operation.DropReference()) {
    Debug::LogError(operation.debugName() + ": released more often than it was handed out");
    return;
  }
  if (operation.referenceCount() > 0) return;
  // running_ and loads_ may own the last Refs, and erasing them would destroy the operation before
  // OnReleased is called.
  Ref<ContentOperation> keep(&operation);
  // An unfinished operation leaves the queue here and gets no steps in later passes.
  std::erase_if(running_, [&](const Ref<ContentOperation>& running) { return running.get() == &operation; });
  for (auto it = loads_.begin(); it != loads_.end(); ++it) {
    // Compared by identity, not by key, so releasing an old failed load does not remove the newer
    // one stored under the same key.
    if (it->second.get() == &operation) {
      loads_.erase(it);
      break;
    }
  }
  operation.OnReleased();
}

}  // namespace engine
