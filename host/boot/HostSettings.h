#pragma once

#include <string>

namespace Corvane {

// Build-time settings of the host (CMake cache values CORVANE_RELEASE_HOST,
// CORVANE_LUA_BUNDLE_GAME_NAME, CORVANE_LUA_BINDING_BUNDLE_NAME).
class HostSettings {
 public:
  // Secure base address of the release update host, without a trailing "/".
  static std::string releaseHost();
  static std::string luaBundleGameName();
  static std::string luaBindingBundleName();
};

}  // namespace Corvane
