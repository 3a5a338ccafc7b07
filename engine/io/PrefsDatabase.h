#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The SQLite side of Prefs: one table of typed values, one open write
// transaction that Commit() ends, and the handling of damaged files. Not
// thread-safe; Prefs locks around it.
class PrefsDatabase {
 public:
  enum class Type : int { Int = 0, Float = 1, String = 2 };
  struct Value {
    Type type = Type::Int;
    std::int64_t integer = 0;
    double real = 0.0;
    std::string text;
  };

  PrefsDatabase() = default;
  ~PrefsDatabase();
  PrefsDatabase(const PrefsDatabase&) = delete;
  PrefsDatabase& operator=(const PrefsDatabase&) = delete;

  // Opens or creates `file` (and its folder). A damaged file is set aside and
  // a fresh store created in its place.
  bool Open(const std::filesystem::path& file);
  // Commits what is pending, then closes.
  void Close();
  bool isOpen() const { return db_ != nullptr; }
  const std::filesystem::path& file() const { return file_; }

  std::optional<Value> Get(std::string_view key);
  bool Put(std::string_view key, const Value& value);
  bool Remove(std::string_view key);
  bool RemoveAll();
  bool Commit();

 private:
  enum class OpenResult { Ok, Damaged, Failed };

  OpenResult TryOpen(std::string& reason);
  // The "prefs" table is a table with exactly the columns we create.
  bool HasOurShape(std::string& reason);
  bool PrepareStatements(std::string& reason);
  void CloseHandles();
  void SetAside(const std::string& reason);
  bool BeginWrite();
  // Logs a failed call; a damaged file found mid-session is set aside and the
  // store starts over. Answers false.
  bool Fail(int rc, std::string_view what);
  bool Exec(const char* sql);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  sqlite3_stmt* removeAll_ = nullptr;
  bool inTransaction_ = false;
};

}  // namespace engine
