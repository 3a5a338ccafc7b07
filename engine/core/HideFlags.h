/*
 * Defines combinable flags whose operators keep the enum type, so results need no casts at the
 * call site.
 */
#pragma once

namespace engine {

// Bit flags; combine with |.
enum class HideFlags : int {
  None = 0,
  HideInHierarchy = 1,
  HideInInspector = 2,
  DontSaveInEditor = 4,
  NotEditable = 8,
  DontSaveInBuild = 16,
  DontUnloadUnusedAsset = 32,
  // 4 + 16 + 32: the two save flags plus DontUnloadUnusedAsset.
  DontSave = 52,
  // DontSave (52) + 1 + 8, so HideInInspector is not included.
  HideAndDontSave = 61,
};

constexpr HideFlags operator|(HideFlags a, HideFlags b) {
  return static_cast<HideFlags>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr HideFlags operator&(HideFlags a, HideFlags b) {
  return static_cast<HideFlags>(static_cast<int>(a) & static_cast<int>(b));
}
// Needs every bit of flag, so a combined value matches only in full; None always matches.
constexpr bool HasFlag(HideFlags flags, HideFlags flag) {
  return (static_cast<int>(flags) & static_cast<int>(flag)) == static_cast<int>(flag);
}

}  // namespace engine
