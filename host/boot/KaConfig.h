#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace Corvane {

// Build configuration, all of it visible to scripts. The host itself reads
// only isDebugMode, isUICheckModo and getLuaExtName. The writable fields are
// filled on first access (after the runner set the application's paths).
class KaConfig : public engine::Object {
  ENGINE_OBJECT(KaConfig, engine::Object)

 public:
  // Debug mode reads loose script files; a release run reads scripts only
  // from the Lua cache. A launch setting (corvane run --debug, or the
  // package's "debugMode"); false unless the runner sets it.
  static bool isDebugMode();
  static void setDebugMode(bool debug);
  static bool isUICheckModo() { return false; }
  static bool isAssetBundleMode() { return false; }
  // "" everywhere but on an Android device without 64-bit support ("android").
  static std::string getLuaExtName();

  static constexpr const char* gameName = "quibrel";
  static constexpr const char* encodeHeadKey = "quibrel";
  static constexpr int encodeSize = 32;
  static constexpr const char* AssetBundlesFolderName = "AssetBundles";
  static constexpr const char* AssetBundleSuffix = ".assetbundle";
  static constexpr const char* AssetsFolderName = "AssetPackage";
  static constexpr const char* ChannelFolderName = "Channel";
  static constexpr const char* LuaMapFileName = "luamap.bytes";
  static constexpr const char* LuaDataFileName = "kadata.bytes";
  static constexpr const char* AssetBundleListFileName = "assetbundle";
  static constexpr const char* CommonMapPattren = ",";
  static constexpr const char* luaAssetbundleAssetName = "Lua";
  static constexpr const char* ServerIndex = "serverindex";

  // Script-writable settings.
  static std::string REPORT_ERROR_URL;
  static std::string& updateDataPath();
  static std::string& dataPath();
  static std::string& luaGameFolder();
  static std::vector<std::string>& luaFolder();
  static std::string& luaBundleGameName();
  static std::vector<std::string>& luaBundleName();

  // Fills the path fields from the application's paths again (runner
  // start-up; tests that change paths).
  static void Reload();
};

}  // namespace Corvane
