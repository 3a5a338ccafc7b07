/*
 * Keeps two structures in step: a map from key to its locations, and a list of keys in first-added
 * order. Adding appends without checking for duplicates, so a location repeated under one key
 * comes out of a lookup repeatedly too. Lookups append to the caller's vector and leave its
 * earlier entries alone.
 */
#include "engine/content/ResourceLocator.h"

#include <unordered_set>

namespace engine {

void ResourceLocator::Add(const std::string& key, ResourceLocationPtr location) {
  auto [it, inserted] = map_.try_emplace(key);
  // Map nodes never move, so the order list can point at their keys
  // instead of keeping a second copy of every address.
  if (inserted) keys_.push_back(it->first);
  it->second.push_back(std::move(location));
}

void ResourceLocator::Reserve(std::size_t keys) {
  map_.reserve(keys);
  keys_.reserve(keys);
}

bool ResourceLocator::Locate(std::string_view key, TypeId type, std::vector<ResourceLocationPtr>& out) const {
  const auto found = map_.find(key);
  if (found == map_.end()) return false;
  bool any = false;
  for (const ResourceLocationPtr& location : found->second) {
    if (!location->Provides(type)) continue;
    out.push_back(location);
    any = true;
  }
  return any;
}

bool ResourceLocator::HasKey(std::string_view key) const { return map_.find(key) != map_.end(); }

std::vector<ResourceLocationPtr> ResourceLocator::AllLocations() const {
  std::vector<ResourceLocationPtr> result;
  std::unordered_set<const ResourceLocation*> seen;
  // The find cannot miss: a key enters the list only with its map entry, and nothing here erases
  // one. Duplicates are judged by pointer, so two equal but separately built locations both stay.
  for (const std::string_view key : keys_) {
    for (const ResourceLocationPtr& location : map_.find(key)->second) {
      if (seen.insert(location.get()).second) result.push_back(location);
    }
  }
  return result;
}

}  // namespace engine
