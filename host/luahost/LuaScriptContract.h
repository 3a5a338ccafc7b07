#pragma once

namespace Corvane {

// The names the host requires of the game's scripts.
struct LuaScriptContract {
  static constexpr const char* kEntryScript = "mainEx.lua";
  static constexpr const char* kMain = "Main";
  static constexpr const char* kOnLevelWasLoaded = "OnLevelWasLoaded";
  static constexpr const char* kInitLuaAddressableCB = "InitLuaAddressableCB";
  static constexpr const char* kOnApplicationQuit = "OnApplicationQuit";
  static constexpr const char* kTextTable = "TEXT";
};

}  // namespace Corvane
