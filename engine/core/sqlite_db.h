// A thin RAII wrapper over one SQLite database connection: prepared statements with
// bound values, transactions and error lines in the server's log.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Logger;
class SqliteDb;

// How hard a commit waits for the disk. Normal: a crash of the process or of the machine
// never corrupts the file (a power loss may lose the last commits). Off: a crash of the
// process is still safe, a crash of the machine may corrupt the file; much faster to create
// and commit (test worlds). Full: every commit is on the disk when it returns.
enum class SqliteSync { Off, Normal, Full };
// "off", "normal", "full" (the server setting `sqlite_synchronous`); anything else: Normal.
SqliteSync parse_sqlite_sync(std::string_view text);

// One prepared statement. Move-only; finalised when destroyed; it must not outlive its
// SqliteDb. Every call on an invalid statement (one that failed to prepare) does nothing and
// reports failure.
class SqliteStatement {
 public:
  SqliteStatement() = default;
  SqliteStatement(SqliteStatement&& o) noexcept;
  SqliteStatement& operator=(SqliteStatement&& o) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  ~SqliteStatement();

  bool valid() const { return stmt_ != nullptr; }

  // Parameters are numbered from 1. Text and blobs are copied by SQLite.
  SqliteStatement& bind(int index, int64_t v);
  SqliteStatement& bind(int index, double v);
  SqliteStatement& bind_text(int index, std::string_view v);
  SqliteStatement& bind_blob(int index, std::string_view bytes);
  SqliteStatement& bind_null(int index);

  // One step: true while a row is available. At the end or on an error (logged) false;
  // `failed()` tells the two apart.
  bool next_row();
  // Runs a statement without result rows to its end; false on an error (logged).
  bool run();
  bool failed() const { return failed_; }
  // Makes the statement ready to run again; the bound values are cleared.
  void reset();

  // Columns of the current row, numbered from 0. Text and blobs are read with their full
  // length, so NUL bytes survive.
  int64_t column_int(int col) const;
  double column_double(int col) const;
  std::string column_text(int col) const;
  std::string column_blob(int col) const;
  bool column_is_null(int col) const;

 private:
  friend class SqliteDb;
  SqliteStatement(SqliteDb* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  void check_bind(int rc, int index);

  SqliteDb* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  bool failed_ = false;
};

// One open database file. Not copyable or movable (statements point to it).
class SqliteDb {
 public:
  // `log` receives the error lines ("[engine] <file name>: <what>: <reason>").
  explicit SqliteDb(Logger& log);
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  // Opens (creating when missing) the file, in write-ahead-log mode with a short busy
  // timeout so that several connections of one process can share the file. False when the
  // file cannot be opened or is not a database (logged); the connection is then closed.
  bool open(const std::filesystem::path& file, SqliteSync sync = SqliteSync::Normal);
  // Opens an existing file for reading only: nothing in it changes (beside a database in
  // write-ahead-log mode SQLite may still make its -shm and -wal files). False when the file
  // cannot be opened or is not a database (logged).
  bool open_read_only(const std::filesystem::path& file);
  // Opens an existing file for reading and writing as it is: no journal mode or other
  // setting is written into it, and closing leaves its write-ahead log as it is (not merged
  // into the file), so that a look and a rolled-back write change nothing.
  bool open_unchanged(const std::filesystem::path& file);
  void close();
  bool is_open() const { return db_ != nullptr; }
  const std::filesystem::path& path() const { return path_; }

  // Runs one or more statements without results; false on an error (logged).
  bool exec(std::string_view sql);
  // An invalid statement when the text does not prepare (logged).
  SqliteStatement prepare(std::string_view sql);

  bool begin();
  bool commit();
  bool rollback();
  bool in_transaction() const;

  // The reason text of the last failure.
  const std::string& last_error() const { return last_error_; }
  sqlite3* handle() { return db_; }

  // Records and logs a failure of `what` with SQLite's reason text.
  void report(std::string_view what);
  void report(std::string_view what, std::string_view reason);

 private:
  Logger& log_;
  sqlite3* db_ = nullptr;
  std::filesystem::path path_;
  std::string last_error_;
};

// Begins a transaction; rolls it back when destroyed without commit().
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteDb& db) : db_(db), active_(db.begin()) {}
  ~SqliteTransaction() {
    if (active_) db_.rollback();
  }
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;

  bool active() const { return active_; }
  // False when the transaction did not begin or the commit failed (then rolled back).
  bool commit() {
    if (!active_) return false;
    active_ = false;
    if (db_.commit()) return true;
    db_.rollback();
    return false;
  }

 private:
  SqliteDb& db_;
  bool active_;
};

}  // namespace engine
