/*
 * Keeps one SQLite file of section blobs, pending writes, section times and the save counter,
 * behind statements prepared once in the constructor. Calls go through those shared statements by
 * the same steps: reset, bind, run or step through rows, reset again. ok_ is set only when every
 * statement was prepared, and while it is false the calls return failure or an empty result
 * without touching a statement. Writes may run singly or between begin and commit. Neither the
 * statements nor the transaction flag is locked, so one object serves one thread at a time; the
 * background writer is given its own object on the same file.
 */
#include "engine/map/map_database.h"

#include <algorithm>

namespace engine {

namespace {

// Runs at each opening and leaves existing tables as they are. The primary keys are what let
// INSERT OR REPLACE overwrite a section's row instead of adding a second one.
constexpr std::string_view kSchema =
    "CREATE TABLE IF NOT EXISTS sections (x INTEGER, y INTEGER, z INTEGER, data BLOB, PRIMARY KEY "
    "(x, y, z));"
    "CREATE TABLE IF NOT EXISTS pending (x INTEGER, y INTEGER, z INTEGER, data BLOB, PRIMARY KEY "
    "(x, y, z));"
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value INTEGER);"
    "CREATE TABLE IF NOT EXISTS times (x INTEGER, y INTEGER, z INTEGER, timestamp REAL, "
    "inactive_since REAL, PRIMARY KEY (x, y, z));";

// Fills ?1 to ?3, so a statement used with it must number x, y, z first and its own values from
// ?4. The box queries number theirs differently and bind by themselves.
void bind_pos(SqliteStatement& st, v3i p) {
  st.bind(1, static_cast<int64_t>(p.x))
      .bind(2, static_cast<int64_t>(p.y))
      .bind(3, static_cast<int64_t>(p.z));
}

}  // namespace

// The tables must exist before the statements are prepared, since SQLite checks table and column
// names at that point. An early return leaves ok_ false.
MapDatabase::MapDatabase(const std::filesystem::path& file, Logger& log) : log_(log), db_(log) {
  if (!db_.open(file.empty() ? std::filesystem::path(":memory:") : file) || !db_.exec(kSchema)) {
    log_.error("[engine] the map database " + file.string() +
               " cannot be opened; nothing will be saved");
    return;
  }
  load_ = db_.prepare("SELECT data FROM sections WHERE x = ?1 AND y = ?2 AND z = ?3");
  exists_ = db_.prepare("SELECT 1 FROM sections WHERE x = ?1 AND y = ?2 AND z = ?3");
  store_ = db_.prepare("INSERT OR REPLACE INTO sections (x, y, z, data) VALUES (?1, ?2, ?3, ?4)");
  remove_ = db_.prepare("DELETE FROM sections WHERE x = ?1 AND y = ?2 AND z = ?3");
  // z varies slowest: (9, 0, 0) comes before (0, 1, 0), and that before (0, 0, 1).
  list_ = db_.prepare("SELECT x, y, z FROM sections ORDER BY z, y, x");
  stored_box_ = db_.prepare(
      "SELECT x, y, z FROM sections WHERE x BETWEEN ?1 AND ?2 AND y BETWEEN ?3 AND ?4 AND z "
      "BETWEEN ?5 AND ?6");
  pending_box_ = db_.prepare(
      "SELECT x, y, z FROM pending WHERE x BETWEEN ?1 AND ?2 AND y BETWEEN ?3 AND ?4 AND z "
      "BETWEEN ?5 AND ?6");
  load_pending_ = db_.prepare("SELECT data FROM pending WHERE x = ?1 AND y = ?2 AND z = ?3");
  store_pending_ =
      db_.prepare("INSERT OR REPLACE INTO pending (x, y, z, data) VALUES (?1, ?2, ?3, ?4)");
  remove_pending_ = db_.prepare("DELETE FROM pending WHERE x = ?1 AND y = ?2 AND z = ?3");
  get_generation_ = db_.prepare("SELECT value FROM meta WHERE key = 'generation'");
  set_generation_ =
      db_.prepare("INSERT OR REPLACE INTO meta (key, value) VALUES ('generation', ?1)");
  load_times_ =
      db_.prepare("SELECT timestamp, inactive_since FROM times WHERE x = ?1 AND y = ?2 AND z = ?3");
  store_times_ = db_.prepare(
      "INSERT OR REPLACE INTO times (x, y, z, timestamp, inactive_since) VALUES (?1, ?2, ?3, ?4, "
      "?5)");
  remove_times_ = db_.prepare("DELETE FROM times WHERE x = ?1 AND y = ?2 AND z = ?3");
  list_times_ = db_.prepare("SELECT x, y, z FROM times");
  // A file whose existing table lacks a column gets past the schema, because IF NOT EXISTS skips
  // that table, and is caught here when a statement naming the column fails to prepare.
  ok_ = load_times_.valid() && store_times_.valid() && remove_times_.valid() &&
        list_times_.valid() && get_generation_.valid() && set_generation_.valid() &&
        load_.valid() && exists_.valid() && store_.valid() && remove_.valid() && list_.valid() &&
        stored_box_.valid() && pending_box_.valid() && load_pending_.valid() &&
        store_pending_.valid() && remove_pending_.valid();
  if (!ok_)
    log_.error("[engine] the map database " + file.string() +
               " has an unusable layout; nothing will be saved");
}

MapDatabase::~MapDatabase() {
  if (in_transaction_) rollback();
}

// Tells a missing row (No) from a failed read (Error), so that a caller need not take an
// unreadable section for one never stored. Serves both sections and pending, whose queries have
// the same parameters and result column.
MapDatabase::Record MapDatabase::load_from(SqliteStatement& st, v3i section) {
  Record rec;
  if (!ok_) {
    rec.found = Found::Error;
    return rec;
  }
  st.reset();
  bind_pos(st, section);
  if (st.next_row()) {
    rec.found = Found::Yes;
    rec.data = st.column_blob(0);
  } else {
    rec.found = st.failed() ? Found::Error : Found::No;
  }
  // The blob is already in rec, as SQLite's own buffer does not outlive the reset. A statement
  // left in mid-read would also hold its read of the file open.
  st.reset();
  return rec;
}

bool MapDatabase::write(SqliteStatement& st, v3i section, std::string_view data) {
  if (!ok_) return false;
  st.reset();
  bind_pos(st, section);
  st.bind_blob(4, data);
  const bool ok = st.run();
  st.reset();
  return ok;
}

bool MapDatabase::remove_from(SqliteStatement& st, v3i section) {
  if (!ok_) return false;
  st.reset();
  bind_pos(st, section);
  const bool ok = st.run();
  st.reset();
  return ok;
}

MapDatabase::Record MapDatabase::load(v3i section) { return load_from(load_, section); }

bool MapDatabase::exists(v3i section) {
  if (!ok_) return false;
  exists_.reset();
  bind_pos(exists_, section);
  const bool found = exists_.next_row();
  exists_.reset();
  return found;
}

// A row in times for the section stays; it stops counting once the new record's timestamp is at
// least as new.
bool MapDatabase::store(v3i section, std::string_view data) { return write(store_, section, data); }
bool MapDatabase::remove(v3i section) { return remove_from(remove_, section); }

// Both corners are included: lo (0, 0, 0) and hi (1, 0, 0) can give two sections. Parameters go in
// pairs by axis, low then high, and an axis with lo above hi matches nothing.
std::vector<v3i> MapDatabase::in_box(SqliteStatement& st, v3i lo, v3i hi) {
  std::vector<v3i> out;
  if (!ok_) return out;
  st.reset();
  st.bind(1, int64_t{lo.x}).bind(2, int64_t{hi.x}).bind(3, int64_t{lo.y}).bind(4, int64_t{hi.y});
  st.bind(5, int64_t{lo.z}).bind(6, int64_t{hi.z});
  while (st.next_row())
    out.push_back({static_cast<int32_t>(st.column_int(0)), static_cast<int32_t>(st.column_int(1)),
                   static_cast<int32_t>(st.column_int(2))});
  // A query that breaks off midway gives no sections rather than a part of the box that would look
  // complete.
  if (st.failed()) out.clear();
  st.reset();
  return out;
}

std::vector<v3i> MapDatabase::stored_in_box(v3i lo, v3i hi) { return in_box(stored_box_, lo, hi); }

std::vector<v3i> MapDatabase::pending_in_box(v3i lo, v3i hi) {
  return in_box(pending_box_, lo, hi);
}

std::vector<v3i> MapDatabase::list_sections() {
  std::vector<v3i> out;
  if (!ok_) return out;
  list_.reset();
  while (list_.next_row())
    out.push_back(v3i{static_cast<int32_t>(list_.column_int(0)),
                      static_cast<int32_t>(list_.column_int(1)),
                      static_cast<int32_t>(list_.column_int(2))});
  list_.reset();
  return out;
}

// Nothing is returned alike for no row, a failed query and an unusable database.
std::optional<MapDatabase::Times> MapDatabase::load_times(v3i section) {
  if (!ok_) return std::nullopt;
  load_times_.reset();
  bind_pos(load_times_, section);
  std::optional<Times> out;
  if (load_times_.next_row())
    out = Times{load_times_.column_double(0), load_times_.column_double(1)};
  load_times_.reset();
  return out;
}

bool MapDatabase::store_times(v3i section, Times times) {
  if (!ok_) return false;
  store_times_.reset();
  bind_pos(store_times_, section);
  store_times_.bind(4, times.timestamp).bind(5, times.inactive_since);
  const bool ok = store_times_.run();
  store_times_.reset();
  return ok;
}

bool MapDatabase::remove_times(v3i section) { return remove_from(remove_times_, section); }

std::vector<v3i> MapDatabase::list_times() {
  std::vector<v3i> out;
  if (!ok_) return out;
  list_times_.reset();
  while (list_times_.next_row())
    out.push_back(v3i{static_cast<int32_t>(list_times_.column_int(0)),
                      static_cast<int32_t>(list_times_.column_int(1)),
                      static_cast<int32_t>(list_times_.column_int(2))});
  list_times_.reset();
  return out;
}

int64_t MapDatabase::generation() {
  if (!ok_) return 0;
  get_generation_.reset();
  const int64_t g = get_generation_.next_row() ? get_generation_.column_int(0) : 0;
  get_generation_.reset();
  return g;
}

// Called between begin and commit, the new number becomes lasting together with that save's rows,
// or not at all.
bool MapDatabase::set_generation(int64_t generation) {
  if (!ok_) return false;
  set_generation_.reset();
  set_generation_.bind(1, generation);
  const bool ok = set_generation_.run();
  set_generation_.reset();
  return ok;
}

MapDatabase::Record MapDatabase::load_pending(v3i section) {
  return load_from(load_pending_, section);
}
bool MapDatabase::store_pending(v3i section, std::string_view data) {
  return write(store_pending_, section, data);
}
bool MapDatabase::remove_pending(v3i section) { return remove_from(remove_pending_, section); }

// A second begin is refused and leaves the running transaction and its flag as they were.
bool MapDatabase::begin() {
  if (!ok_ || in_transaction_) return false;
  in_transaction_ = db_.begin();
  return in_transaction_;
}

// Shares the flag with begin, so a read transaction also excludes a write one on this object and
// is ended by commit or rollback.
bool MapDatabase::begin_read() {
  if (!ok_ || in_transaction_) return false;
  in_transaction_ = db_.begin_read();
  return in_transaction_;
}

bool MapDatabase::commit() {
  if (!in_transaction_) return false;
  if (!db_.commit()) return false;  // still open: the caller rolls back
  in_transaction_ = false;
  return true;
}

// Does nothing without an open transaction, so a save can call it on any failure, even when its
// begin failed to open one.
void MapDatabase::rollback() {
  if (!in_transaction_) return;
  db_.rollback();
  in_transaction_ = false;
}

}  // namespace engine
