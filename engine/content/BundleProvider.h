#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/content/BundleCache.h"
#include "engine/content/BundleRequest.h"
#include "engine/content/ResourceLocation.h"

namespace engine {

// Hands out bundle requests: one per bundle version, counted by its users.
// Remote bundles (http, https) come from the bundle cache or are downloaded
// into it, at most `maxConcurrent` at once, in request order; local ones
// (paths, file:// and jar URLs of the package) are used where they are.
// A version another process (a second player on the same data folder) is
// downloading is waited for without blocking: the request looks again every
// kOtherWriterPoll, is ready once the other's file lands, downloads itself
// once the other gives up, and fails once the other's staging file has not
// grown for the stall limit (the web timeout, else kOtherWriterPatience).
class BundleProvider {
 public:
  static constexpr std::chrono::milliseconds kOtherWriterPoll{250};
  static constexpr std::chrono::seconds kOtherWriterPatience{30};

  explicit BundleProvider(BundleCache cache) : cache_(std::move(cache)) {}

  BundleCache& cache() noexcept { return cache_; }
  // Points at another cache folder (only while no request is out).
  void setCache(BundleCache cache) { cache_ = std::move(cache); }
  bool idle() const noexcept { return requests_.empty(); }

  // `resolvedId` is the location's internal id after the transform hook.
  Ref<BundleRequest> Acquire(const ResourceLocation& bundle, const std::string& resolvedId, int timeoutSeconds);
  void Release(BundleRequest* request);
  // Starts queued downloads and collects finished ones.
  void Step(int maxConcurrent);
  // Whether loading this bundle would transfer bytes.
  bool NeedsDownload(const ResourceLocation& bundle, const std::string& resolvedId) const;
  // Drops every request (aborting transfers).
  void Clear();
  // With signed content, a local bundle file is used only when its SHA-256 is
  // the one the (verified) catalog names; downloads are always checked.
  void setCheckLocalBundles(bool check) noexcept { checkLocal_ = check; }
  int running() const noexcept { return running_; }

  static bool IsRemote(std::string_view id);
  // The file a local id names; nothing when it names none we may read.
  static std::optional<std::filesystem::path> LocalPath(std::string_view id);

 private:
  void Start(BundleRequest& request);
  // False when another process holds the version: the request waits.
  bool Collect(BundleRequest& request);
  void WaitForOtherWriter(BundleRequest& request);
  void StepWaiting();
  static void Finish(BundleRequest& request, BundleRequest::State state, std::string error);

  BundleCache cache_;
  std::map<std::string, Ref<BundleRequest>, std::less<>> requests_;
  std::deque<Ref<BundleRequest>> queue_;
  std::vector<Ref<BundleRequest>> downloading_;
  std::vector<Ref<BundleRequest>> waiting_;
  int running_ = 0;
  bool checkLocal_ = false;
};

}  // namespace engine
