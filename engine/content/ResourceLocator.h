#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/content/ResourceLocation.h"

namespace engine {

// A catalog's key -> locations map. Keys are addresses, labels and bundle
// names; a key lists its locations in catalog order.
class ResourceLocator {
 public:
  explicit ResourceLocator(std::string locatorId) : locatorId_(std::move(locatorId)) {}

  const std::string& LocatorId() const noexcept { return locatorId_; }

  void Add(const std::string& key, ResourceLocationPtr location);
  // Room for `keys` keys (catalog loads know the count up front).
  void Reserve(std::size_t keys);
  // Appends the locations under `key` that provide `type` (kNoType: any);
  // false when there are none.
  bool Locate(std::string_view key, TypeId type, std::vector<ResourceLocationPtr>& out) const;
  bool HasKey(std::string_view key) const;
  // Keys in first-added order (views of the map's own keys: valid as long
  // as the locator).
  const std::vector<std::string_view>& Keys() const noexcept { return keys_; }
  // Every distinct location listed under any key, each once, in key order.
  std::vector<ResourceLocationPtr> AllLocations() const;
  std::size_t KeyCount() const noexcept { return keys_.size(); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
  };
  std::string locatorId_;
  std::unordered_map<std::string, std::vector<ResourceLocationPtr>, Hash, std::equal_to<>> map_;
  std::vector<std::string_view> keys_;
};

}  // namespace engine
