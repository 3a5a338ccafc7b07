/*
 * Serves typed reads and writes for Lua by mapping them onto the engine's Prefs. Booleans are kept
 * as text and doubles as floats; the other types map directly. The object holds no values itself,
 * so its single instance is just a handle for scripts.
 */
#include "host/luaservices/UserDefaultForLua.h"

#include "engine/io/Prefs.h"

using engine::Prefs;

// The local static is built on first use. Returning it by reference lets getInstance fill it in.
engine::Ref<UserDefaultForLua>& UserDefaultForLua::instance() {
  static engine::Ref<UserDefaultForLua> value;
  return value;
}

UserDefaultForLua* UserDefaultForLua::getInstance() {
  if (!instance()) instance() = engine::MakeRef<UserDefaultForLua>();
  return instance().get();
}

bool UserDefaultForLua::getBoolForKey(std::string_view key, bool defaultValue) const {
  // Tested first so that defaultValue applies only to a missing key: a stored "1" reads as false
  // even when defaultValue is true.
  if (!Prefs::HasKey(key)) return defaultValue;
  return Prefs::GetString(key) == "true";
}

int UserDefaultForLua::getIntegerForKey(std::string_view key, int defaultValue) const {
  return Prefs::GetInt(key, defaultValue);
}

float UserDefaultForLua::getFloatForKey(std::string_view key, float defaultValue) const {
  return Prefs::GetFloat(key, defaultValue);
}

double UserDefaultForLua::getDoubleForKey(std::string_view key, double defaultValue) const {
  return Prefs::GetFloat(key, static_cast<float>(defaultValue));
}

std::string UserDefaultForLua::getStringForKey(std::string_view key, std::string_view defaultValue) const {
  return Prefs::GetString(key, defaultValue);
}

void UserDefaultForLua::setBoolForKey(std::string_view key, bool value) {
  Prefs::SetString(key, value ? "true" : "false");
}
void UserDefaultForLua::setIntegerForKey(std::string_view key, int value) { Prefs::SetInt(key, value); }
void UserDefaultForLua::setFloatForKey(std::string_view key, float value) { Prefs::SetFloat(key, value); }
void UserDefaultForLua::setDoubleForKey(std::string_view key, double value) {
  // Narrowing loses digits beyond float precision: 16777217.0 is stored as 16777216.
  Prefs::SetFloat(key, static_cast<float>(value));
}
void UserDefaultForLua::setStringForKey(std::string_view key, std::string_view value) {
  Prefs::SetString(key, value);
}
void UserDefaultForLua::deleteForKey(std::string_view key) { Prefs::DeleteKey(key); }
void UserDefaultForLua::flush() { Prefs::Save(); }
bool UserDefaultForLua::hasKey(std::string_view key) const { return Prefs::HasKey(key); }
