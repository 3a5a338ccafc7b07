/*
 * Keeps the project's ordered list of sorting layers and answers lookups by name or id. SetLayers,
 * Add and Reset change the list, and all three leave Default in it with id 0, which the lookups
 * rely on as their fallback. Values are positions and are renumbered after a change, while ids
 * come from names. Lookups are linear scans.
 */
#include "engine/render/SortingLayer.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/Debug.h"

namespace engine {
namespace {

constexpr std::string_view kDefault = "Default";

// Built on first use, so it is ready even for callers that run during static initialisation.
std::vector<SortingLayer>& Layers() {
  static std::vector<SortingLayer> layers{{0, std::string(kDefault), 0}};
  return layers;
}

// The pointer leads into the vector and goes stale when the list changes, so callers here copy out
// what they need at once.
const SortingLayer* FindByName(std::string_view name) {
  for (const SortingLayer& layer : Layers())
    if (layer.name == name) return &layer;
  return nullptr;
}

const SortingLayer* FindById(int id) {
  for (const SortingLayer& layer : Layers())
    if (layer.id == id) return &layer;
  return nullptr;
}

// FNV-1a of the name, moved off 0 and off ids already taken.
int IdFor(std::string_view name, const std::vector<SortingLayer>& taken) {
  std::uint32_t hash = 2166136261u;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  // Dropping the top bit keeps the id non-negative.
  int id = static_cast<int>(hash & 0x7fffffffu);
  // A taken id moves up by one, and 0x7fffffff wraps to 1, skipping 0, which belongs to Default.
  auto used = [&](int candidate) {
    return candidate == 0 ||
           std::any_of(taken.begin(), taken.end(), [&](const SortingLayer& l) { return l.id == candidate; });
  };
  while (used(id)) id = id == 0x7fffffff ? 1 : id + 1;
  return id;
}

void Renumber(std::vector<SortingLayer>& layers) {
  for (std::size_t i = 0; i < layers.size(); ++i) layers[i].value = static_cast<int>(i);
}

}  // namespace

const std::vector<SortingLayer>& SortingLayer::layers() { return Layers(); }

void SortingLayer::SetLayers(std::span<const std::string> names) {
  // The new list is built apart and replaces the old one at the end. Back and Front without
  // Default give Default 0, Back 1, Front 2; Back, Default, Front give 0, 1, 2.
  std::vector<SortingLayer> next;
  bool hasDefault = std::find(names.begin(), names.end(), kDefault) != names.end();
  if (!hasDefault) next.push_back({0, std::string(kDefault), 0});
  for (const std::string& name : names) {
    if (name.empty() || std::any_of(next.begin(), next.end(), [&](const SortingLayer& l) { return l.name == name; })) {
      Debug::LogWarning("SortingLayer: skipped " + std::string(name.empty() ? "an empty" : "a repeated") +
                        " layer name" + (name.empty() ? "" : " \"" + name + "\""));
      continue;
    }
    // Only earlier entries count as taken, so if two names hash alike the first keeps the plain
    // hash.
    next.push_back({name == kDefault ? 0 : IdFor(name, next), name, 0});
  }
  Renumber(next);
  Layers() = std::move(next);
}

int SortingLayer::Add(std::string_view name) {
  if (const SortingLayer* existing = FindByName(name)) return existing->id;
  if (name.empty()) {
    Debug::LogWarning("SortingLayer: skipped an empty layer name");
    return 0;
  }
  std::vector<SortingLayer>& layers = Layers();
  const int id = IdFor(name, layers);
  layers.push_back({id, std::string(name), 0});
  Renumber(layers);
  return id;
}

void SortingLayer::Reset() { Layers() = {{0, std::string(kDefault), 0}}; }

int SortingLayer::NameToID(std::string_view name) {
  const SortingLayer* layer = FindByName(name);
  return layer != nullptr ? layer->id : 0;
}

std::string SortingLayer::IDToName(int id) {
  const SortingLayer* layer = FindById(id);
  return layer != nullptr ? layer->name : std::string();
}

int SortingLayer::GetLayerValueFromID(int id) {
  const SortingLayer* layer = FindById(id);
  // This always finds an entry, because Default cannot leave the list.
  if (layer == nullptr) layer = FindById(0);
  return layer->value;
}

int SortingLayer::GetLayerValueFromName(std::string_view name) { return GetLayerValueFromID(NameToID(name)); }

bool SortingLayer::IsValid(int id) { return FindById(id) != nullptr; }

}  // namespace engine
