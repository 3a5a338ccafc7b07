/*
 * Supplies update addresses and catalog folders. The addresses are built once and returned by
 * reference, so an assignment lasts for the process; the folders are computed anew on each call.
 */
#include "host/boot/KaBuild.h"

#include "engine/core/Application.h"
#include "host/boot/HostSettings.h"

namespace Corvane {

std::string& KaBuild::catalog_url() {
  static std::string url = HostSettings::releaseHost() + "/update/catalog/";
  return url;
}

std::string& KaBuild::bg_url() {
  static std::string url = HostSettings::releaseHost() + "/update/bg/";
  return url;
}

std::string KaBuild::getCatalogPath() { return engine::Application::persistentDataPath() + "/aa/"; }

std::string KaBuild::getAACatalogPath() {
  return engine::Application::persistentDataPath() + "/com.corvane.addressables/";
}

}  // namespace Corvane
