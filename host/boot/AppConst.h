#pragma once

#include <string>

namespace Corvane {

// Application constants and the framework's data folders.
struct AppConst {
  static constexpr const char* AppName = "Corvane";
  static constexpr int GameFrameRate = 30;
  static constexpr int TimerInterval = 1;
  static constexpr const char* LuaTempDir = "TempLua/";
  static constexpr const char* AssetDir = "StreamingAssets";

  // The engine's data path + "/Corvane".
  static std::string FrameworkRoot();
  // Base of the Lua search path: per platform and mode (see docs/host-boot.md).
  static std::string FrameworkDataPath();
};

}  // namespace Corvane
