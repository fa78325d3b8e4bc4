// The world's map database `map.sqlite`: one compressed record per section in `sections`
// and the pending writes of never-generated sections in `pending`.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/log.h"
#include "engine/core/sqlite_db.h"

namespace engine {

class MapDatabase {
 public:
  enum class Found { No, Yes, Error };
  struct Record {
    Found found = Found::No;
    std::string data;
  };

  // Opens (creating when missing) the database file in write-ahead-log mode, so that a
  // killed process never leaves a half-written transaction; an empty path opens a private
  // in-memory database. Failures are logged and make every later call fail.
  MapDatabase(const std::filesystem::path& file, Logger& log);
  ~MapDatabase();
  MapDatabase(const MapDatabase&) = delete;
  MapDatabase& operator=(const MapDatabase&) = delete;
  bool ok() const { return ok_; }

  // Section records.
  Record load(v3i section);
  bool exists(v3i section);  // false also when the query fails
  bool store(v3i section, std::string_view data);
  bool remove(v3i section);
  std::vector<v3i> list_sections();  // (z, y, x) order
  // The sections of the box lo ... hi (section keys) with a record, in one query (empty also
  // when it fails), and the same of the pending writes.
  std::vector<v3i> stored_in_box(v3i lo, v3i hi);
  std::vector<v3i> pending_in_box(v3i lo, v3i hi);

  // Stored times of a section whose record is otherwise as it was stored (the save at
  // shutdown writes only these for a section that did not change): the game time of that
  // save and the time the section counts as inactive since. They hold over the record's own
  // while they are newer than the record's timestamp.
  struct Times {
    double timestamp = 0;
    double inactive_since = 0;
  };
  std::optional<Times> load_times(v3i section);
  bool store_times(v3i section, Times times);
  bool remove_times(v3i section);
  std::vector<v3i> list_times();  // the sections with stored times, in no order

  // The save generation: how many saves completed into this file (0 when none was recorded).
  int64_t generation();
  bool set_generation(int64_t generation);

  // Pending writes of never-generated sections.
  Record load_pending(v3i section);
  bool store_pending(v3i section, std::string_view data);
  bool remove_pending(v3i section);

  // One transaction around many writes (a save); nesting is not supported.
  bool begin();
  // One transaction around many reads: the reads see one state of the file and wait for
  // no writer (a background save's writer may hold the write lock meanwhile).
  bool begin_read();
  bool commit();
  void rollback();
  bool in_transaction() const { return in_transaction_; }

 private:
  Record load_from(SqliteStatement& st, v3i section);
  bool write(SqliteStatement& st, v3i section, std::string_view data);
  bool remove_from(SqliteStatement& st, v3i section);

  Logger& log_;
  bool ok_ = false;
  bool in_transaction_ = false;
  SqliteDb db_;
  std::vector<v3i> in_box(SqliteStatement& st, v3i lo, v3i hi);

  SqliteStatement load_, exists_, store_, remove_, list_, stored_box_, pending_box_;
  SqliteStatement load_pending_, store_pending_, remove_pending_;
  SqliteStatement get_generation_, set_generation_;
  SqliteStatement load_times_, store_times_, remove_times_, list_times_;
};

}  // namespace engine
