#include "tools/corvane/DeviceProfile.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "engine/core/Screen.h"
#include "tools/corvane/JsonFields.h"

namespace corvane {
namespace {

struct LanguageName {
  const char* name;
  engine::SystemLanguage value;
};

constexpr LanguageName kLanguages[] = {
    {"English", engine::SystemLanguage::English},
    {"Chinese", engine::SystemLanguage::Chinese},
    {"ChineseSimplified", engine::SystemLanguage::ChineseSimplified},
    {"ChineseTraditional", engine::SystemLanguage::ChineseTraditional},
    {"Japanese", engine::SystemLanguage::Japanese},
    {"Korean", engine::SystemLanguage::Korean},
    {"French", engine::SystemLanguage::French},
    {"German", engine::SystemLanguage::German},
    {"Spanish", engine::SystemLanguage::Spanish},
    {"Russian", engine::SystemLanguage::Russian},
    {"Unknown", engine::SystemLanguage::Unknown},
};

}  // namespace

bool ParsePlatformName(const std::string& name, engine::RuntimePlatform& out) {
  if (name == "android") {
    out = engine::RuntimePlatform::Android;
  } else if (name == "ios") {
    out = engine::RuntimePlatform::IPhonePlayer;
  } else if (name == "desktop") {
    out = engine::RuntimePlatform::LinuxPlayer;
  } else {
    return false;
  }
  return true;
}

bool DeviceProfile::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "device profile \"" + path + "\": cannot be read";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  const std::string document = "device profile \"" + path + "\"";
  JsonFields fields(document, doc, error);
  if (!fields.IsObject()) return false;
  fields.Known({"name", "platform", "screenWidth", "screenHeight", "dpi", "language", "native"});
  fields.String("name", name_, false);
  std::string platform;
  fields.String("platform", platform, false);
  fields.Int("screenWidth", screenWidth_, false);
  fields.Int("screenHeight", screenHeight_, false);
  int dpi = 0;
  fields.Int("dpi", dpi, false);
  dpi_ = static_cast<float>(dpi);
  std::string language;
  fields.String("language", language, false);
  if (!fields.ok()) return false;

  if (!platform.empty()) {
    if (!ParsePlatformName(platform, platform_)) {
      error = document + ": platform: expected \"android\", \"ios\" or \"desktop\", got \"" + platform + "\"";
      return false;
    }
    hasPlatform_ = true;
  }
  if (screenWidth_ < 0 || screenHeight_ < 0 || dpi_ < 0) {
    error = document + ": screen size and dpi must not be negative";
    return false;
  }
  if (!language.empty()) {
    for (const LanguageName& entry : kLanguages) {
      if (language == entry.name) {
        language_ = entry.value;
        hasLanguage_ = true;
      }
    }
    if (!hasLanguage_) {
      error = document + ": language: unknown language \"" + language + "\"";
      return false;
    }
  }
  if (doc.contains("native")) {
    if (!doc["native"].is_object()) {
      error = document + ": native: expected an object, got " + std::string(doc["native"].type_name());
      return false;
    }
    native_ = doc["native"];
  }
  return true;
}

void DeviceProfile::Apply() const {
  if (hasPlatform_) engine::Application::SetEmulatedPlatform(platform_);
  if (screenWidth_ > 0 && screenHeight_ > 0) engine::Screen::SetResolution(screenWidth_, screenHeight_);
  if (dpi_ > 0) engine::Screen::setDpi(dpi_);
  if (hasLanguage_) engine::Application::setSystemLanguage(language_);
}

}  // namespace corvane
