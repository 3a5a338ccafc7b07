#pragma once

#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

// Typed preference store for Lua over the engine's preferences (singleton).
class UserDefaultForLua : public engine::Object {
  ENGINE_OBJECT(UserDefaultForLua, engine::Object)

 public:
  static UserDefaultForLua* getInstance();
  static engine::Ref<UserDefaultForLua>& instance();

  // Exactly "true" is true; a missing key gives `defaultValue`.
  bool getBoolForKey(std::string_view key, bool defaultValue = false) const;
  int getIntegerForKey(std::string_view key, int defaultValue = 0) const;
  float getFloatForKey(std::string_view key, float defaultValue = 0.0f) const;
  // Stored as a single-precision float.
  double getDoubleForKey(std::string_view key, double defaultValue = 0.0) const;
  std::string getStringForKey(std::string_view key, std::string_view defaultValue = "") const;

  void setBoolForKey(std::string_view key, bool value);
  void setIntegerForKey(std::string_view key, int value);
  void setFloatForKey(std::string_view key, float value);
  void setDoubleForKey(std::string_view key, double value);
  void setStringForKey(std::string_view key, std::string_view value);

  void deleteForKey(std::string_view key);
  // Writes the store to disk.
  void flush();
  bool hasKey(std::string_view key) const;
};
