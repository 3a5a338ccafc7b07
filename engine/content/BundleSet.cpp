/*
 * Collects the bundles a group of locations needs, then holds one provider request for each and
 * answers questions about the group. BundlesOf prepares the list, Acquire takes the requests in
 * that order, and ReleaseAll gives them back, at the latest from the destructor. Progress is made
 * by the provider's steps, not here.
 */
#include "engine/content/BundleSet.h"

#include <unordered_set>

#include "engine/content/ContentSystem.h"

namespace engine {

std::vector<ResourceLocationPtr> BundleSet::BundlesOf(const std::vector<ResourceLocationPtr>& locations) {
  std::vector<ResourceLocationPtr> bundles;
  std::unordered_set<const ResourceLocation*> seen;
  for (const ResourceLocationPtr& location : locations) {
    if (location->IsBundle()) {
      if (seen.insert(location.get()).second) bundles.push_back(location);
      continue;
    }
    for (const ResourceLocationPtr& dependency : location->Dependencies()) {
      // Duplicates are recognised by location pointer, and the first occurrence sets the order.
      // Dependencies are followed one level only, so a location must list every bundle it needs
      // itself.
      if (dependency->IsBundle() && seen.insert(dependency.get()).second) bundles.push_back(dependency);
    }
  }
  return bundles;
}

void BundleSet::Acquire(const std::vector<ResourceLocationPtr>& bundleLocations) {
  ContentSystem& content = ContentSystem::instance();
  for (const ResourceLocationPtr& bundle : bundleLocations) {
    // Appending keeps index i of at() in line with index i of the list when the set was empty
    // before.
    requests_.push_back(content.bundles().Acquire(*bundle, content.TransformInternalId(*bundle),
                                                  content.webRequestTimeout()));
  }
}

bool BundleSet::AllFinished() const {
  for (const Ref<BundleRequest>& request : requests_) {
    if (!request->isFinished()) return false;
  }
  return true;
}

std::string BundleSet::FirstError() const {
  for (const Ref<BundleRequest>& request : requests_) {
    if (request->state() == BundleRequest::State::Failed) return request->error();
  }
  return {};
}

DownloadStatus BundleSet::Status() const {
  DownloadStatus status;
  for (const Ref<BundleRequest>& request : requests_) {
    status.TotalBytes += request->totalBytes();
    status.DownloadedBytes += request->downloadedBytes();
  }
  return status;
}

void BundleSet::ReleaseAll() {
  // Returning early makes a second call harmless and lets an empty set be destroyed without
  // touching the content system.
  if (requests_.empty()) return;
  BundleProvider& provider = ContentSystem::instance().bundles();
  for (const Ref<BundleRequest>& request : requests_) provider.Release(request.get());
  requests_.clear();
}

}  // namespace engine
