/*
 * Holds the script-writable settings in one struct that Store() fills on first access. The
 * accessors return references into it, so a written value lasts until Reload() marks the struct
 * stale and the next access refills every field. Debug mode and REPORT_ERROR_URL are kept outside
 * the struct and survive a reload.
 */
#include "host/boot/KaConfig.h"

#include "engine/core/Application.h"
#include "host/boot/DeviceFacts.h"
#include "host/boot/HostSettings.h"
#include "host/boot/LuaConst.h"

namespace Corvane {
namespace {

struct Fields {
  bool loaded = false;
  std::string updateDataPath;
  std::string dataPath;
  std::string luaGameFolder;
  std::vector<std::string> luaFolder;
  std::string luaBundleGameName;
  std::vector<std::string> luaBundleName;
};

Fields& Store() {
  static Fields fields;
  if (!fields.loaded) {
    fields.loaded = true;
    // With a persistent path of "/data" this gives "/data/quibrel/"; the trailing slash lets
    // callers append a file name directly.
    fields.updateDataPath = engine::Application::persistentDataPath() + "/quibrel/";
    fields.dataPath = engine::Application::streamingAssetsPath() + "/";
    fields.luaGameFolder = LuaConst::luaDir() + "/game/";
    fields.luaFolder = {LuaConst::luaDir(), LuaConst::bindingLuaDir()};
    fields.luaBundleGameName = HostSettings::luaBundleGameName();
    fields.luaBundleName = {"kaluadata", HostSettings::luaBindingBundleName()};
  }
  return fields;
}

}  // namespace

std::string KaConfig::REPORT_ERROR_URL;

namespace {
bool g_debugMode = false;
}  // namespace

bool KaConfig::isDebugMode() { return g_debugMode; }
void KaConfig::setDebugMode(bool debug) { g_debugMode = debug; }

std::string KaConfig::getLuaExtName() {
  if (engine::Application::platform() != engine::RuntimePlatform::Android) return "";
  return DeviceFacts::supports64Bit() ? "" : "android";
}

std::string& KaConfig::updateDataPath() { return Store().updateDataPath; }
std::string& KaConfig::dataPath() { return Store().dataPath; }
std::string& KaConfig::luaGameFolder() { return Store().luaGameFolder; }
std::vector<std::string>& KaConfig::luaFolder() { return Store().luaFolder; }
std::string& KaConfig::luaBundleGameName() { return Store().luaBundleGameName; }
std::vector<std::string>& KaConfig::luaBundleName() { return Store().luaBundleName; }

// Only clears the flag: references taken earlier stay valid and show the old values until some
// accessor runs Store() again.
void KaConfig::Reload() { Store().loaded = false; }

}  // namespace Corvane
