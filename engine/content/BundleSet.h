#pragma once

#include <string>
#include <vector>

#include "engine/content/BundleRequest.h"
#include "engine/content/DownloadStatus.h"
#include "engine/content/ResourceLocation.h"

namespace engine {

// The bundle requests one operation holds: acquired together, watched
// together, released together (once).
class BundleSet {
 public:
  BundleSet() = default;
  BundleSet(const BundleSet&) = delete;
  BundleSet& operator=(const BundleSet&) = delete;
  ~BundleSet() { ReleaseAll(); }

  // The bundle locations among `locations` and their dependencies, each once.
  static std::vector<ResourceLocationPtr> BundlesOf(const std::vector<ResourceLocationPtr>& locations);

  void Acquire(const std::vector<ResourceLocationPtr>& bundleLocations);
  bool AllFinished() const;
  // First failure in request order; empty when none failed.
  std::string FirstError() const;
  DownloadStatus Status() const;
  // The request of the i-th acquired bundle.
  BundleRequest* at(std::size_t index) const { return requests_[index].get(); }
  std::size_t size() const noexcept { return requests_.size(); }
  void ReleaseAll();

 private:
  std::vector<Ref<BundleRequest>> requests_;
};

}  // namespace engine
