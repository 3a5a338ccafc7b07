#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// A set of the 32 layers as bits. Layer names are project settings: 0
// "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI", the
// rest empty until the runner names them.
class LayerMask {
 public:
  static constexpr int kLayerCount = 32;

  LayerMask() = default;
  constexpr LayerMask(int mask) : value_(mask) {}  // NOLINT: masks are ints in scripts
  constexpr int value() const { return value_; }
  void setValue(int mask) { value_ = mask; }
  constexpr operator int() const { return value_; }  // NOLINT
  constexpr bool Contains(int layer) const {
    return layer >= 0 && layer < kLayerCount && (value_ & (1 << layer)) != 0;
  }

  // Layer index of `name`, or -1.
  static int NameToLayer(std::string_view name);
  // Name of `layer`; empty for unnamed or out-of-range layers.
  static const std::string& LayerToName(int layer);
  // Mask of all named layers; unknown names are skipped.
  static int GetMask(std::initializer_list<std::string_view> names);
  template <class... Names>
  static int GetMask(const Names&... names) {
    return GetMask({std::string_view(names)...});
  }
  // Names a layer (runner and project settings); false when out of range.
  static bool SetLayerName(int layer, std::string_view name);

 private:
  int value_ = 0;
};

}  // namespace engine
