/*
 * Implements the SQLite connection and its prepared statements, turning SQLite result codes into
 * booleans and log lines. A database opens a file, proves that it is readable by querying its
 * schema, and hands out statements that keep a pointer back to it for reporting. Failures end in
 * SqliteDb::report, which stores the reason and logs it. A statement also remembers a failure in
 * its own flag, so a chain of binds needs only one check at the end, by run() or by next_row()
 * with failed(). reset() must come before a statement is bound and run again.
 */
#include "engine/core/sqlite_db.h"

#include <sqlite3.h>

#include <climits>
#include <utility>

#include "engine/core/log.h"

namespace engine {

// ---- SqliteStatement ----

SqliteStatement::SqliteStatement(SqliteStatement&& o) noexcept
    : db_(std::exchange(o.db_, nullptr)),
      stmt_(std::exchange(o.stmt_, nullptr)),
      failed_(o.failed_) {}

// The statement held so far is finalised before the other one is taken over; the self-assignment
// check keeps that from destroying the very statement being assigned. The source is left invalid.
SqliteStatement& SqliteStatement::operator=(SqliteStatement&& o) noexcept {
  if (this != &o) {
    if (stmt_) sqlite3_finalize(stmt_);
    db_ = std::exchange(o.db_, nullptr);
    stmt_ = std::exchange(o.stmt_, nullptr);
    failed_ = o.failed_;
  }
  return *this;
}

SqliteStatement::~SqliteStatement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

void SqliteStatement::check_bind(int rc, int index) {
  if (rc == SQLITE_OK) return;
  // The flag lasts until reset(). next_row() refuses to step while it is set, so a statement never
  // runs with a parameter whose binding failed, which SQLite would treat as NULL or as its earlier
  // value.
  failed_ = true;
  db_->report("binding parameter " + std::to_string(index));
}

// On an invalid statement a bind passes silently; the failure shows when next_row() or run() is
// called.
SqliteStatement& SqliteStatement::bind(int index, int64_t v) {
  if (stmt_) check_bind(sqlite3_bind_int64(stmt_, index, v), index);
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, double v) {
  if (stmt_) check_bind(sqlite3_bind_double(stmt_, index, v), index);
  return *this;
}

SqliteStatement& SqliteStatement::bind_text(int index, std::string_view v) {
  if (!stmt_) return *this;
  // SQLite takes the length as an int. A larger size would turn negative in the cast, and a
  // negative length means "up to the first NUL" for text.
  if (v.size() > INT_MAX) {
    failed_ = true;
    db_->report("binding parameter " + std::to_string(index), "text too long");
    return *this;
  }
  check_bind(
      sqlite3_bind_text(stmt_, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT),
      index);
  return *this;
}

SqliteStatement& SqliteStatement::bind_blob(int index, std::string_view bytes) {
  if (!stmt_) return *this;
  if (bytes.size() > INT_MAX) {
    failed_ = true;
    db_->report("binding parameter " + std::to_string(index), "blob too long");
    return *this;
  }
  // A zero-length blob is still a blob (not NULL): SQLite needs a non-null pointer for that.
  static const char kNothing = 0;
  const char* data = bytes.empty() ? &kNothing : bytes.data();
  check_bind(
      sqlite3_bind_blob(stmt_, index, data, static_cast<int>(bytes.size()), SQLITE_TRANSIENT),
      index);
  return *this;
}

SqliteStatement& SqliteStatement::bind_null(int index) {
  if (stmt_) check_bind(sqlite3_bind_null(stmt_, index), index);
  return *this;
}

// Three outcomes: a row gives true; the end gives false with failed_ unset; an error gives false
// with failed_ set and one log line.
bool SqliteStatement::next_row() {
  if (!stmt_) {
    failed_ = true;
    return false;
  }
  if (failed_) return false;
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  failed_ = true;
  db_->report("running a statement");
  return false;
}

// Rows, if there are any, are stepped over and discarded. An invalid statement gives false,
// because next_row() sets failed_ for it.
bool SqliteStatement::run() {
  while (next_row()) {
  }
  return !failed_;
}

void SqliteStatement::reset() {
  // An invalid statement stays failed, since resetting cannot make it usable; a valid one starts
  // afresh.
  failed_ = !stmt_;
  if (!stmt_) return;
  sqlite3_reset(stmt_);
  // sqlite3_reset keeps the bound values. Without this call a parameter left out in the next round
  // would silently reuse the old value instead of being NULL.
  sqlite3_clear_bindings(stmt_);
}

// A NULL column also reads as 0; column_is_null() tells the two apart.
int64_t SqliteStatement::column_int(int col) const {
  return stmt_ ? sqlite3_column_int64(stmt_, col) : 0;
}

double SqliteStatement::column_double(int col) const {
  return stmt_ ? sqlite3_column_double(stmt_, col) : 0;
}

std::string SqliteStatement::column_text(int col) const {
  if (!stmt_) return {};
  const unsigned char* p = sqlite3_column_text(stmt_, col);
  // The length is asked for after the text, because fetching the text may convert the value and so
  // change its byte count.
  int n = sqlite3_column_bytes(stmt_, col);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

std::string SqliteStatement::column_blob(int col) const {
  if (!stmt_) return {};
  // SQLite returns a null pointer for a zero-length blob as well as for NULL, so both become an
  // empty string here.
  const void* p = sqlite3_column_blob(stmt_, col);
  int n = sqlite3_column_bytes(stmt_, col);
  return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

bool SqliteStatement::column_is_null(int col) const {
  return !stmt_ || sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}

// ---- SqliteDb ----

SqliteDb::SqliteDb(Logger& log) : log_(log) {}

SqliteDb::~SqliteDb() { close(); }

// Takes SQLite's message for the latest call on the connection, so it must be called before
// another SQLite call replaces that message.
void SqliteDb::report(std::string_view what) {
  report(what, db_ ? sqlite3_errmsg(db_) : "database not open");
}

void SqliteDb::report(std::string_view what, std::string_view reason) {
  // Successful calls do not clear this text, so it is meaningful only after a failure.
  last_error_ = std::string(reason);
  std::string file = path_.empty() ? std::string("database") : path_.filename().string();
  log_.error("[engine] " + file + ": " + std::string(what) + ": " + last_error_);
}

// The match is exact and case-sensitive: "OFF" gives Normal.
SqliteSync parse_sqlite_sync(std::string_view text) {
  if (text == "off") return SqliteSync::Off;
  if (text == "full") return SqliteSync::Full;
  return SqliteSync::Normal;
}

bool SqliteDb::open(const std::filesystem::path& file, SqliteSync sync) {
  close();
  path_ = file;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually returns a handle even when opening fails, and it must be closed. The message
    // belongs to that handle, so it is copied first.
    std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (db) sqlite3_close(db);
    report("opening", reason);
    return false;
  }
  db_ = db;
  // Set before the first statement, so that the switch of the journal mode already waits up to
  // 1000 ms for another connection's lock.
  sqlite3_busy_timeout(db_, 1000);
  // Reading the schema fails at once for a file that is not a database, before any
  // table is created in it.
  const char* pragmas = sync == SqliteSync::Off    ? "PRAGMA synchronous=OFF; "
                        : sync == SqliteSync::Full ? "PRAGMA synchronous=FULL; "
                                                   : "PRAGMA synchronous=NORMAL; ";
  // The synchronous mode first: it also governs the writes that switch the journal mode.
  if (!exec(std::string(pragmas) +
            "PRAGMA journal_mode=WAL; SELECT count(*) FROM sqlite_master;")) {
    close();
    return false;
  }
  return true;
}

namespace {

// Opens with the flags only; the caller owns the handle on success.
sqlite3* open_raw(const std::filesystem::path& file, int flags, std::string& reason) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
  if (rc == SQLITE_OK) return db;
  reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (db) sqlite3_close(db);
  return nullptr;
}

}  // namespace

bool SqliteDb::open_read_only(const std::filesystem::path& file) {
  close();
  path_ = file;
  std::string reason;
  // Without the create flag a missing file is an error instead of becoming a new, empty database.
  db_ = open_raw(file, SQLITE_OPEN_READONLY, reason);
  if (!db_) {
    report("opening", reason);
    return false;
  }
  sqlite3_busy_timeout(db_, 1000);
  if (!exec("SELECT count(*) FROM sqlite_master")) {
    close();
    return false;
  }
  return true;
}

bool SqliteDb::open_unchanged(const std::filesystem::path& file) {
  close();
  path_ = file;
  std::string reason;
  db_ = open_raw(file, SQLITE_OPEN_READWRITE, reason);
  if (!db_) {
    report("opening", reason);
    return false;
  }
  sqlite3_busy_timeout(db_, 1000);
  // By default the last connection to close merges the write-ahead log into the database file;
  // this switches that off for this connection.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // Opening alone does not prove that the file is a database; reading the schema does.
  if (!exec("SELECT count(*) FROM sqlite_master")) {
    close();
    return false;
  }
  return true;
}

// Does nothing when already closed, so the open methods and the destructor can call it freely.
// path_ is kept, so later error lines still name the file.
void SqliteDb::close() {
  if (!db_) return;
  // Statements still alive keep the connection until they go (sqlite3_close_v2).
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

// Statements run in order and stop at the first error; outside a transaction the earlier ones keep
// their effect. Result rows are dropped, as no callback is given.
bool SqliteDb::exec(std::string_view sql) {
  if (!db_) {
    report("executing", "database not open");
    return false;
  }
  // sqlite3_exec needs text ending in NUL, which a string_view does not promise.
  std::string text(sql);
  char* err = nullptr;
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
  if (rc == SQLITE_OK) return true;
  std::string reason = err ? err : sqlite3_errmsg(db_);
  // The message was allocated by SQLite and copied above; freeing a null pointer is harmless.
  sqlite3_free(err);
  report("executing", reason);
  return false;
}

SqliteStatement SqliteDb::prepare(std::string_view sql) {
  if (!db_) {
    report("preparing", "database not open");
    return {};
  }
  if (sql.size() > INT_MAX) {
    report("preparing", "statement too long");
    return {};
  }
  sqlite3_stmt* stmt = nullptr;
  // Only the first statement in the text is compiled; whatever follows it is ignored.
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  // Empty or comment-only text gives SQLITE_OK with a null statement, which also counts as a
  // failure here.
  if (rc != SQLITE_OK || !stmt) {
    if (stmt) sqlite3_finalize(stmt);
    report("preparing \"" + std::string(sql) + "\"");
    return {};
  }
  return SqliteStatement(this, stmt);
}

// IMMEDIATE takes the write lock at once, so a clash with another writer shows here and not at a
// later write inside the transaction.
bool SqliteDb::begin() { return exec("BEGIN IMMEDIATE"); }

bool SqliteDb::commit() { return exec("COMMIT"); }

// With no transaction open this is a success. After a commit that failed because the database was
// busy, the transaction is still open and ROLLBACK really runs.
bool SqliteDb::rollback() {
  if (!in_transaction()) return true;  // SQLite already rolled back after a failed commit
  return exec("ROLLBACK");
}

// SQLite turns autocommit off between BEGIN and the COMMIT or ROLLBACK that ends it, so 0 means a
// transaction is open.
bool SqliteDb::in_transaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

}  // namespace engine
