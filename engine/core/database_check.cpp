/*
 * Examines a SQLite file before a world uses it. The constructor records which of the database's
 * files exist, read checks the contents from the cheapest test to the dearest and returns the save
 * generation, and probe_write tries typical writes in a transaction that it always rolls back once
 * begun. remove_new_files then relies on the constructor's record to delete only what has appeared
 * since. Failures come back as text in why.
 */
#include "engine/core/database_check.h"

#include <algorithm>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/sqlite_db.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Index 0 is the database itself, the rest are the side files SQLite may put beside it. The order
// matches existed_, and the loops over both run to 4.
constexpr const char* kCompanions[] = {"", "-wal", "-shm", "-journal"};
constexpr uintmax_t kSmallestPage = 512;

fs::path companion(const fs::path& file, int i) { return fs::path(file.string() + kCompanions[i]); }

// The reasons go into the check's own reason text; the server logs the refusal itself.
struct QuietDb {
  // db is built from log, and members are destroyed in reverse order, so log has to stay declared
  // first.
  Logger log;
  SqliteDb db{log};
  QuietDb() { log.set_stderr_enabled(false); }
};

// Quotes an SQL identifier by doubling inner quotes: a"b becomes "a""b".
std::string quoted(std::string_view name) {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// failed lets the caller tell a database without tables from one whose table list could not be
// read.
std::vector<std::string> table_names(SqliteDb& db, bool& failed) {
  std::vector<std::string> out;
  SqliteStatement st = db.prepare("SELECT name FROM sqlite_master WHERE type = 'table'");
  while (st.next_row()) out.push_back(st.column_text(0));
  failed = st.failed();
  return out;
}

}  // namespace

DatabaseCheck::DatabaseCheck(fs::path file) : file_(std::move(file)) {
  std::error_code ec;
  for (int i = 0; i < 4; ++i) existed_[i] = fs::exists(companion(file_, i), ec);
  // An empty file counts as not present. file_size returns the largest value on an error, which
  // would pass the > 0 test, hence the check of ec after it.
  present_ = existed_[0] && fs::file_size(file_, ec) > 0 && !ec;
}

DatabaseCheck::~DatabaseCheck() = default;

std::optional<DatabaseCheck::Reading> DatabaseCheck::read(
    const std::vector<std::string_view>& tables, bool integrity, std::string& why) {
  QuietDb q;
  SqliteDb& db = q.db;
  auto failed = [&](std::string reason) -> std::optional<Reading> {
    why = std::move(reason);
    return std::nullopt;
  };
  // SQLite reads a file shorter than its smallest page as an empty database, which the
  // world would then write over.
  std::error_code ec;
  const uintmax_t size = fs::file_size(file_, ec);
  if (!ec && size < kSmallestPage)
    return failed("it is " + std::to_string(size) + " bytes long, too short for a database");
  if (!db.open_read_only(file_)) return failed(db.last_error());
  bool list_failed = false;
  const std::vector<std::string> names = table_names(db, list_failed);
  if (list_failed) return failed(db.last_error());
  Reading reading;
  // A database without tables is reported as empty before the required tables are looked for, so
  // their absence is no failure here.
  if (names.empty()) {
    reading.empty = true;
    return reading;
  }
  auto has = [&names](std::string_view t) {
    return std::find(names.begin(), names.end(), t) != names.end();
  };
  for (std::string_view t : tables) {
    if (!has(t)) return failed("it has no table \"" + std::string(t) + "\"");
    // The table's first page at least is readable.
    if (!db.exec("SELECT 1 FROM " + quoted(t) + " LIMIT 1")) return failed(db.last_error());
  }
  if (integrity) {
    // The check stops after 8 problems and gives the single row "ok" when it finds none.
    SqliteStatement st = db.prepare("PRAGMA integrity_check(8)");
    std::vector<std::string> problems;
    while (st.next_row()) problems.push_back(st.column_text(0));
    if (st.failed()) return failed(db.last_error());
    if (problems.empty() || problems.front() != "ok") {
      std::string text = "it is damaged:";
      for (const std::string& p : problems) text += " " + p + ";";
      if (!problems.empty()) text.pop_back();
      return failed(text);
    }
  }
  if (has("meta")) {
    SqliteStatement st =
        db.prepare("SELECT value, typeof(value) FROM meta WHERE key = 'generation'");
    // SQLite lets an INTEGER column hold text, so the stored type is checked as well as the value.
    // A missing row is no failure and leaves the reading's generation as it was.
    if (st.next_row()) {
      const int64_t g = st.column_int(0);
      if (st.column_text(1) != "integer" || g < 0)
        return failed("its save generation \"" + st.column_text(0) + "\" is not a whole number");
      reading.generation = g;
    } else if (st.failed()) {
      return failed(db.last_error());
    }
  }
  return reading;
}

bool DatabaseCheck::probe_write(const std::vector<std::string_view>& tables, std::string& why) {
  QuietDb q;
  SqliteDb& db = q.db;
  if (!db.open_unchanged(file_)) {
    why = db.last_error();
    return false;
  }
  bool list_failed = false;
  const std::vector<std::string> names = table_names(db, list_failed);
  int64_t page_size = 4096;
  {
    SqliteStatement st = db.prepare("PRAGMA page_size");
    // The page size sets the size of the probe's blob: at 4096 it is 16384 bytes, too much for one
    // page, so the insert has to obtain several.
    if (st.next_row()) page_size = std::clamp<int64_t>(st.column_int(0), 512, 65536);
  }
  if (list_failed || !db.begin()) {
    why = db.last_error();
    return false;
  }
  // New pages (from the free list first, then past the end), a removal in every table the
  // world writes, and the record of the save generation.
  std::string sql =
      "CREATE TABLE quarry_write_probe (data BLOB);"
      "INSERT INTO quarry_write_probe VALUES (zeroblob(" +
      std::to_string(4 * page_size) +
      "));"
      "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value INTEGER);"
      "INSERT OR REPLACE INTO meta (key, value) VALUES ('generation', "
      "coalesce((SELECT value FROM meta WHERE key = 'generation'), 0));";
  // Tables the file lacks are skipped, since a DELETE from one would fail the whole probe.
  for (std::string_view t : tables)
    if (std::find(names.begin(), names.end(), t) != names.end())
      sql += "DELETE FROM " + quoted(t) + " WHERE rowid IN (SELECT rowid FROM " + quoted(t) +
             " LIMIT 1);";
  const bool ok = db.exec(sql);
  if (!ok) why = db.last_error();
  // Runs whether or not the statements succeeded, and undoes the probe table, the meta changes and
  // the deletions together.
  db.rollback();
  return ok;
}

// This includes the database file itself if it did not exist at construction. A file that cannot
// be removed does not stop the others, because the error goes into ec instead of being thrown.
void DatabaseCheck::remove_new_files() const {
  std::error_code ec;
  for (int i = 0; i < 4; ++i)
    if (!existed_[i]) fs::remove(companion(file_, i), ec);
}

// Creates the meta table if needed, so it also works on a database without one. The key is the
// primary key, so each write replaces the previous generation.
bool write_save_generation(SqliteDb& db, int64_t generation) {
  if (!db.exec("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value INTEGER)"))
    return false;
  SqliteStatement st =
      db.prepare("INSERT OR REPLACE INTO meta (key, value) VALUES ('generation', ?)");
  return st.bind(1, generation).run();
}

}  // namespace engine
