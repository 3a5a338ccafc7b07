/*
 * Puts a static, typed interface over one process-wide PrefsDatabase. Each public call takes the
 * mutex and then works on the shared database; the calls that read, change or save values first
 * ask Ready whether it is open. With the store closed, setters and deletes do nothing, getters
 * answer their default, and an error line names the call. Open must therefore come before any use
 * of values.
 */
#include "engine/io/Prefs.h"

#include <limits>
#include <mutex>

#include "engine/core/Debug.h"
#include "engine/io/PrefsDatabase.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

struct State {
  std::mutex lock;
  PrefsDatabase database;
};

// The state is built on first use, which C++ makes thread-safe, so there is no dependence on the
// order in which globals are initialized.
State& S() {
  static State state;  // its destructor saves and closes at exit
  return state;
}

// The caller must already hold the lock. This asks the database directly because Prefs::isOpen
// would lock the same non-recursive mutex again.
bool Ready(std::string_view call) {
  if (S().database.isOpen()) return true;
  Debug::LogError("Prefs." + std::string(call) + ": the preference store is not open");
  return false;
}

// "saves/" becomes "saves/prefs.db" even when the folder does not exist yet. Without the slash,
// "saves" is taken as the database file itself unless a folder of that name exists.
fs::path DatabaseFile(const fs::path& path) {
  std::error_code ec;
  const std::string text = path.string();
  if (fs::is_directory(path, ec) || (!text.empty() && text.back() == '/')) {
    return path / Prefs::kDefaultFileName;
  }
  return path;
}

using Type = PrefsDatabase::Type;

}  // namespace

bool Prefs::Open(const fs::path& path) {
  std::lock_guard guard(S().lock);
  return S().database.Open(DatabaseFile(path));
}

void Prefs::Close() {
  std::lock_guard guard(S().lock);
  S().database.Close();
}

bool Prefs::isOpen() {
  std::lock_guard guard(S().lock);
  return S().database.isOpen();
}

fs::path Prefs::path() {
  std::lock_guard guard(S().lock);
  // The returned path object is built before the guard releases the lock.
  return S().database.file();
}

void Prefs::SetInt(std::string_view key, int value) {
  std::lock_guard guard(S().lock);
  if (!Ready("SetInt")) return;
  PrefsDatabase::Value stored;
  // The type must match the field that is filled, because getters check it before they read.
  stored.type = Type::Int;
  stored.integer = value;
  S().database.Put(key, stored);
}

int Prefs::GetInt(std::string_view key, int defaultValue) {
  std::lock_guard guard(S().lock);
  if (!Ready("GetInt")) return defaultValue;
  const auto value = S().database.Get(key);
  if (!value || value->type != Type::Int) return defaultValue;
  // A stored number outside the range of int, such as 3000000000 where int has 32 bits, gives the
  // default instead of a narrowed value.
  if (value->integer < std::numeric_limits<int>::min() ||
      value->integer > std::numeric_limits<int>::max()) {
    return defaultValue;
  }
  return static_cast<int>(value->integer);
}

void Prefs::SetFloat(std::string_view key, float value) {
  std::lock_guard guard(S().lock);
  if (!Ready("SetFloat")) return;
  PrefsDatabase::Value stored;
  stored.type = Type::Float;
  stored.real = value;
  S().database.Put(key, stored);
}

float Prefs::GetFloat(std::string_view key, float defaultValue) {
  std::lock_guard guard(S().lock);
  if (!Ready("GetFloat")) return defaultValue;
  const auto value = S().database.Get(key);
  // Numbers are not converted between types: after SetInt("volume", 1), GetFloat("volume", 0.5f)
  // answers 0.5.
  if (!value || value->type != Type::Float) return defaultValue;
  return static_cast<float>(value->real);
}

void Prefs::SetString(std::string_view key, std::string_view value) {
  std::lock_guard guard(S().lock);
  if (!Ready("SetString")) return;
  PrefsDatabase::Value stored;
  stored.type = Type::String;
  stored.text = std::string(value);
  S().database.Put(key, stored);
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
  std::lock_guard guard(S().lock);
  if (!Ready("GetString")) return std::string(defaultValue);
  auto value = S().database.Get(key);
  if (!value || value->type != Type::String) return std::string(defaultValue);
  // The value is a local copy, so its text can be moved out; without std::move a member would be
  // copied.
  return std::move(value->text);
}

bool Prefs::HasKey(std::string_view key) {
  std::lock_guard guard(S().lock);
  if (!Ready("HasKey")) return false;
  // The type plays no part here, so a key can exist while a getter of another type still answers
  // its default.
  return S().database.Get(key).has_value();
}

void Prefs::DeleteKey(std::string_view key) {
  std::lock_guard guard(S().lock);
  if (!Ready("DeleteKey")) return;
  S().database.Remove(key);
}

void Prefs::DeleteAll() {
  std::lock_guard guard(S().lock);
  if (!Ready("DeleteAll")) return;
  S().database.RemoveAll();
}

bool Prefs::Save() {
  std::lock_guard guard(S().lock);
  if (!Ready("Save")) return false;
  // False means either a closed store, which Ready has logged, or a failed commit.
  return S().database.Commit();
}

}  // namespace engine
