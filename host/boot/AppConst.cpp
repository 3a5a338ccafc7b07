/*
 * Builds the framework's folders from the engine's paths on each call, keeping nothing between
 * calls.
 */
#include "host/boot/AppConst.h"

#include <filesystem>

#include "engine/core/Application.h"
#include "host/boot/KaConfig.h"

namespace Corvane {
namespace {

// Shifts only A to Z, so the result does not depend on the locale: 'C' is 67 - 65 + 97 = 99, 'c',
// and "Corvane" becomes "corvane".
std::string LowerAppName() {
  std::string name = AppConst::AppName;
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return name;
}

}  // namespace

std::string AppConst::FrameworkRoot() { return engine::Application::dataPath() + "/Corvane"; }

std::string AppConst::FrameworkDataPath() {
  using engine::Application;
  const std::string game = LowerAppName();
  if (Application::isMobilePlatform()) return Application::persistentDataPath() + "/" + game + "/";
  if (KaConfig::isDebugMode()) return Application::dataPath() + "/" + AssetDir + "/";
  if (Application::platform() == engine::RuntimePlatform::OSXEditor) {
    // The project folder above the data path: "/proj/Assets" gives "/proj", hence
    // "/proj/corvane/".
    const std::string parent = std::filesystem::path(Application::dataPath()).parent_path().string();
    return parent + "/" + game + "/";
  }
  return "c:/" + game + "/";
}

}  // namespace Corvane
