/*
 * Stores typed key-value rows in one SQLite table through a single connection and four prepared
 * statements. Open() checks the file's integrity and the table's shape before preparing the
 * statements; a file judged damaged is renamed away and opening is tried once more. The first
 * write opens a transaction that later writes join, and Commit() or Close() ends it; reads use the
 * same connection, so they see values not yet committed. Failed steps go through Fail(), which
 * replaces a damaged database in mid-session, so the connection and statements may have changed
 * when it returns.
 */
#include "engine/io/PrefsDatabase.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <iterator>
#include <system_error>

#include "engine/core/Debug.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// The value column has no declared type, so SQLite stores what was bound without converting it:
// the string "12" stays text. NOT NULL is spelled out because SQLite otherwise allows NULL in a
// non-integer primary key. HasOurShape() lists the same columns and must change along with this.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"
    " value)";

// Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and
// 779 & 0xff is 11, SQLITE_CORRUPT. Without the mask such variants would count as ordinary
// failures.
bool IsDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string Timestamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
  return text;
}

// "<file>.corrupt-<timestamp>", with a counter when that name is taken.
fs::path AsideName(const fs::path& file, const std::string& stamp) {
  fs::path aside = file;
  aside += ".corrupt-" + stamp;
  std::error_code ec;
  for (int n = 2; fs::exists(aside, ec); ++n) {
    aside = file;
    aside += ".corrupt-" + stamp + "-" + std::to_string(n);
  }
  return aside;
}

// Resets a statement when the call using it ends. Holds the member itself:
// recovering from damage mid-call replaces (or clears) the statement.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt*& statement) : statement_(statement) {}
  ~StatementUse() {
    if (statement_ == nullptr) return;
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt*& statement_;
};

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the key need not outlive the call; the explicit
// length means it need not end in NUL.
int BindKey(sqlite3_stmt* statement, std::string_view key) {
  return sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

}  // namespace

PrefsDatabase::~PrefsDatabase() { Close(); }

bool PrefsDatabase::Open(const fs::path& file) {
  Close();
  file_ = file;
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);

  std::string reason;
  OpenResult result = TryOpen(reason);
  // There is one retry only: if the file could not be moved, the second try finds it damaged again
  // and Open() fails instead of looping.
  if (result == OpenResult::Damaged) {
    SetAside(reason);
    result = TryOpen(reason);
  }
  if (result != OpenResult::Ok) {
    Debug::LogError("Prefs: cannot open '" + file_.string() + "': " + reason);
    CloseHandles();
    file_.clear();
    return false;
  }
  return true;
}

// Apart from a failed sqlite3_open_v2, the error returns leave the connection open; the callers
// close it, through SetAside() or directly.
PrefsDatabase::OpenResult PrefsDatabase::TryOpen(std::string& reason) {
  CloseHandles();
  int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails; its message must be read before
    // CloseHandles() releases it.
    reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    const bool damaged = IsDamage(rc);
    CloseHandles();
    return damaged ? OpenResult::Damaged : OpenResult::Failed;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 2000);

  sqlite3_stmt* check = nullptr;
  // SQLite reads the file lazily, so a file that is no database may show up only here. A sound
  // file yields one row reading "ok".
  rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(check);
  if (rc == SQLITE_ROW) {
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    if (verdict == nullptr || std::string_view(verdict) != "ok") {
      reason = verdict ? verdict : "integrity check failed";
      sqlite3_finalize(check);
      return OpenResult::Damaged;
    }
  } else if (rc != SQLITE_DONE) {
    reason = sqlite3_errmsg(db_);
    sqlite3_finalize(check);
    return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
  }
  sqlite3_finalize(check);

  // An existing prefs table passes here whatever its columns are, hence the shape check that
  // follows.
  rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    reason = sqlite3_errmsg(db_);
    return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
  }
  // A "prefs" table of another shape is not ours: treat it as damage, and
  // decide before anything below writes to the file (the switch to WAL
  // rewrites its header).
  if (!HasOurShape(reason)) return OpenResult::Damaged;

  // WAL with a full sync on commit: a saved value survives a crash.
  for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"}) {
    rc = sqlite3_exec(db_, pragma, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      reason = sqlite3_errmsg(db_);
      return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
    }
  }
  return PrepareStatements(reason) ? OpenResult::Ok : OpenResult::Damaged;
}

bool PrefsDatabase::HasOurShape(std::string& reason) {
  // Column by column as kSchema makes them: name, declared type, NOT NULL,
  // position in the primary key. Statements that happen to prepare against
  // another shape (an extra column, a missing key) would fail or mislead
  // only later, on a write.
  const struct {
    std::string_view name, type;
    int notNull, primaryKey;
  } expected[] = {{"key", "TEXT", 1, 1}, {"type", "INTEGER", 1, 0}, {"value", "", 0, 0}};
  sqlite3_stmt* info = nullptr;
  int rc = sqlite3_prepare_v2(db_,
                              "SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs')"
                              " WHERE (SELECT type FROM sqlite_master WHERE name = 'prefs') = 'table'",
                              -1, &info, nullptr);
  std::size_t column = 0;
  bool same = rc == SQLITE_OK;
  while (same && (rc = sqlite3_step(info)) == SQLITE_ROW) {
    const auto text = [info](int i) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(info, i));
      return std::string_view(t != nullptr ? t : "");
    };
    // The index test comes first: a fourth column stops here before expected[3] is read. A missing
    // last column leaves the loop with same still true and fails the count below.
    same = column < std::size(expected) && text(0) == expected[column].name && text(1) == expected[column].type &&
           sqlite3_column_int(info, 2) == expected[column].notNull &&
           sqlite3_column_int(info, 3) == expected[column].primaryKey;
    ++column;
  }
  sqlite3_finalize(info);
  if (same && rc == SQLITE_DONE && column == std::size(expected)) return true;
  reason = "unexpected schema: the prefs table is not a key, type, value table";
  return false;
}

bool PrefsDatabase::PrepareStatements(std::string& reason) {
  const struct {
    sqlite3_stmt** statement;
    const char* sql;
  } statements[] = {
      {&get_, "SELECT type, value FROM prefs WHERE key = ?1"},
      {&put_,
       "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"
       " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
      {&remove_, "DELETE FROM prefs WHERE key = ?1"},
      {&removeAll_, "DELETE FROM prefs"},
  };
  for (const auto& entry : statements) {
    if (sqlite3_prepare_v2(db_, entry.sql, -1, entry.statement, nullptr) != SQLITE_OK) {
      reason = std::string("unexpected schema: ") + sqlite3_errmsg(db_);
      return false;
    }
  }
  return true;
}

// Finalizing a null statement does nothing, so this works at any stage of opening. Closing the
// connection rolls back an open transaction, which is why Close() commits first.
void PrefsDatabase::CloseHandles() {
  for (sqlite3_stmt** statement : {&get_, &put_, &remove_, &removeAll_}) {
    sqlite3_finalize(*statement);
    *statement = nullptr;
  }
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
  inTransaction_ = false;
}

void PrefsDatabase::Close() {
  if (db_ == nullptr) return;
  Commit();
  CloseHandles();
  file_.clear();
}

void PrefsDatabase::SetAside(const std::string& reason) {
  CloseHandles();
  const std::string stamp = Timestamp();
  const fs::path aside = AsideName(file_, stamp);
  std::error_code ec;
  fs::rename(file_, aside, ec);
  if (ec) {
    Debug::LogError("Prefs: database file '" + file_.string() + "' is damaged (" + reason +
                 ") and could not be moved aside: " + ec.message());
    return;
  }
  // The write-ahead log and its index belong to the damaged file.
  for (const char* suffix : {"-wal", "-shm"}) {
    fs::path companion = file_;
    companion += suffix;
    if (!fs::exists(companion, ec)) continue;
    fs::path companionAside = aside;
    companionAside += suffix;
    fs::rename(companion, companionAside, ec);
  }
  Debug::LogError("Prefs: database file '" + file_.string() + "' is damaged (" + reason +
               "); moved aside to '" + aside.string() + "', starting a fresh store");
}

bool PrefsDatabase::Fail(int rc, std::string_view what) {
  const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  Debug::LogError("Prefs: " + std::string(what) + " failed in '" + file_.string() + "': " + message);
  if (IsDamage(rc)) {
    SetAside(message);
    std::string reason;
    // The fresh store starts empty: neither the failed operation nor the uncommitted writes are
    // repeated, and the caller still gets false.
    if (TryOpen(reason) != OpenResult::Ok) {
      Debug::LogError("Prefs: cannot start a fresh store in '" + file_.string() + "': " + reason);
      CloseHandles();
    }
  }
  return false;
}

bool PrefsDatabase::Exec(const char* sql) {
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  return rc == SQLITE_OK || Fail(rc, sql);
}

bool PrefsDatabase::BeginWrite() {
  if (inTransaction_) return true;
  // IMMEDIATE takes the write lock at once, so a conflict with another connection shows up here,
  // after the busy timeout, and not at a later write.
  if (!Exec("BEGIN IMMEDIATE")) return false;
  inTransaction_ = true;
  return true;
}

std::optional<PrefsDatabase::Value> PrefsDatabase::Get(std::string_view key) {
  if (db_ == nullptr) return std::nullopt;
  StatementUse use(get_);
  BindKey(get_, key);
  const int rc = sqlite3_step(get_);
  if (rc == SQLITE_DONE) return std::nullopt;
  if (rc != SQLITE_ROW) {
    Fail(rc, "read");
    return std::nullopt;
  }
  Value value;
  const int type = sqlite3_column_int(get_, 0);
  switch (type) {
    case static_cast<int>(Type::Int):
      value.type = Type::Int;
      value.integer = sqlite3_column_int64(get_, 1);
      break;
    case static_cast<int>(Type::Float):
      value.type = Type::Float;
      value.real = sqlite3_column_double(get_, 1);
      break;
    case static_cast<int>(Type::String): {
      value.type = Type::String;
      // The length comes from sqlite3_column_bytes, so NUL characters inside the text survive. A
      // zero-length value may give a null pointer, which assign() must not receive.
      const auto* text = static_cast<const char*>(sqlite3_column_blob(get_, 1));
      value.text.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(get_, 1)));
      break;
    }
    default:
      return std::nullopt;  // a row we did not write
  }
  return value;
}

bool PrefsDatabase::Put(std::string_view key, const Value& value) {
  if (db_ == nullptr || !BeginWrite()) return false;
  StatementUse use(put_);
  BindKey(put_, key);
  sqlite3_bind_int(put_, 2, static_cast<int>(value.type));
  switch (value.type) {
    case Type::Int:
      sqlite3_bind_int64(put_, 3, value.integer);
      break;
    case Type::Float:
      sqlite3_bind_double(put_, 3, value.real);
      break;
    case Type::String:
      sqlite3_bind_text(put_, 3, value.text.data(), static_cast<int>(value.text.size()),
                        SQLITE_TRANSIENT);
      break;
  }
  const int rc = sqlite3_step(put_);
  return rc == SQLITE_DONE || Fail(rc, "write");
}

// Deleting a key that is not there also steps to SQLITE_DONE and answers true.
bool PrefsDatabase::Remove(std::string_view key) {
  if (db_ == nullptr || !BeginWrite()) return false;
  StatementUse use(remove_);
  BindKey(remove_, key);
  const int rc = sqlite3_step(remove_);
  return rc == SQLITE_DONE || Fail(rc, "delete");
}

bool PrefsDatabase::RemoveAll() {
  if (db_ == nullptr || !BeginWrite()) return false;
  StatementUse use(removeAll_);
  const int rc = sqlite3_step(removeAll_);
  return rc == SQLITE_DONE || Fail(rc, "delete all");
}

bool PrefsDatabase::Commit() {
  if (db_ == nullptr) return false;
  if (!inTransaction_) return true;
  const bool committed = Exec("COMMIT");
  // SQLite itself is asked: after a COMMIT that found the database busy the transaction is still
  // open, and the flag stays set so that the next Commit() tries again. If recovery replaced the
  // connection, the new one is in autocommit mode and the flag becomes false.
  inTransaction_ = db_ != nullptr && sqlite3_get_autocommit(db_) == 0;
  return committed;
}

}  // namespace engine
