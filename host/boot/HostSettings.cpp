/*
 * Turns the build-time macros into strings, trimming the release host.
 */
#include "host/boot/HostSettings.h"

namespace Corvane {

std::string HostSettings::releaseHost() {
  // Strips every trailing slash, so "host//" becomes "host" and callers can append "/path".
  std::string host = CORVANE_RELEASE_HOST;
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host;
}

std::string HostSettings::luaBundleGameName() { return CORVANE_LUA_BUNDLE_GAME_NAME; }
std::string HostSettings::luaBindingBundleName() { return CORVANE_LUA_BINDING_BUNDLE_NAME; }

}  // namespace Corvane
