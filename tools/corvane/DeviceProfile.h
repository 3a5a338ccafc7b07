#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Application.h"
#include "engine/native/DesktopNativeSettings.h"

namespace corvane {

// The emulated device of `corvane run --device PROFILE.json` (docs/corvane.md).
// The runner applies platform, screen and language; the "native" object is
// read into the desktop native side's settings (docs/engine-native.md) and
// also kept whole.
class DeviceProfile {
 public:
  bool Load(const std::string& path, std::string& error);

  bool hasPlatform() const { return hasPlatform_; }
  engine::RuntimePlatform platform() const { return platform_; }
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  float dpi() const { return dpi_; }
  bool hasLanguage() const { return hasLanguage_; }
  engine::SystemLanguage language() const { return language_; }
  const std::string& name() const { return name_; }
  const nlohmann::json& native() const { return native_; }
  // How the desktop native side, ad and crash stand-ins answer on this device.
  const engine::DesktopNativeSettings& nativeSettings() const { return nativeSettings_; }

  // Applies what the engine itself emulates.
  void Apply() const;

 private:
  std::string name_;
  bool hasPlatform_ = false;
  engine::RuntimePlatform platform_ = engine::RuntimePlatform::LinuxPlayer;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
  float dpi_ = 0.0f;
  bool hasLanguage_ = false;
  engine::SystemLanguage language_ = engine::SystemLanguage::Unknown;
  nlohmann::json native_ = nlohmann::json::object();
  engine::DesktopNativeSettings nativeSettings_;
};

// "android", "ios" or "desktop" -> platform; false for anything else.
bool ParsePlatformName(const std::string& name, engine::RuntimePlatform& out);

}  // namespace corvane
