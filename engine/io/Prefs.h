#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The player's key-value preference store, kept in an SQLite database.
//
// Values are typed: a key holds an int, a float or a string, and reading it
// as another type answers the default (an int read with GetString gives the
// default, as players do). Setting a key replaces its value and its type.
//
// Writes go into one open transaction; Save() commits it with a full sync,
// after which the values survive a crash of the process. Close() (and the
// end of the process, when it exits normally) saves too.
//
// A damaged database file is logged, renamed aside to
// "<name>.corrupt-<timestamp>" and replaced by a fresh, empty store.
//
// Main thread only; a mutex guards against misuse from other threads.
class Prefs {
 public:
  static constexpr std::string_view kDefaultFileName = "prefs.db";

  Prefs() = delete;

  // Opens (or creates) the store. A folder (existing, or a path ending in
  // "/") gets kDefaultFileName inside it. Closes a store already open.
  static bool Open(const std::filesystem::path& path);
  static void Close();
  static bool isOpen();
  // The database file in use; empty when closed.
  static std::filesystem::path path();

  static void SetInt(std::string_view key, int value);
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetFloat(std::string_view key, float value);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static void SetString(std::string_view key, std::string_view value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");

  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  // Commits pending writes durably; true when everything is on disk.
  static bool Save();
};

}  // namespace engine
