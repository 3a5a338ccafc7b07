/*
 * Maps layer numbers to names and back through one shared table of 32 strings, created with its
 * defaults on first use. SetLayerName changes that table, and later lookups and masks follow it.
 */
#include "engine/core/LayerMask.h"

#include <array>

namespace engine {
namespace {

std::array<std::string, LayerMask::kLayerCount>& Names() {
  static std::array<std::string, LayerMask::kLayerCount> names = [] {
    std::array<std::string, LayerMask::kLayerCount> defaults{};
    defaults[0] = "Default";
    defaults[1] = "TransparentFX";
    defaults[2] = "Ignore Raycast";
    defaults[4] = "Water";
    defaults[5] = "UI";
    return defaults;
  }();
  return names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  // Unnamed slots hold empty strings, so without this test an empty name would match slot 3 of the
  // defaults.
  if (name.empty()) return -1;
  const auto& names = Names();
  for (int i = 0; i < kLayerCount; ++i) {
    if (names[static_cast<std::size_t>(i)] == name) return i;
  }
  return -1;
}

const std::string& LayerMask::LayerToName(int layer) {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string empty;
  if (layer < 0 || layer >= kLayerCount) return empty;
  return Names()[static_cast<std::size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (std::string_view name : names) {
    const int layer = NameToLayer(name);
    // With the default names, "Water" and "UI" give 16 | 32 = 48.
    if (layer >= 0) mask |= 1 << layer;
  }
  return mask;
}

bool LayerMask::SetLayerName(int layer, std::string_view name) {
  if (layer < 0 || layer >= kLayerCount) return false;
  Names()[static_cast<std::size_t>(layer)] = std::string(name);
  return true;
}

}  // namespace engine
