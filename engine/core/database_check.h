// The look a world takes at one of its SQLite databases before it uses it: whether a reader
// finds a database with its tables, intact, and which save generation it records; whether it
// takes a write (made and rolled back); and the save generation's record in it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SqliteDb;

class DatabaseCheck {
 public:
  // Notes which of the file and its companions (-wal, -shm, -journal) exist now.
  explicit DatabaseCheck(std::filesystem::path file);
  ~DatabaseCheck();
  DatabaseCheck(const DatabaseCheck&) = delete;
  DatabaseCheck& operator=(const DatabaseCheck&) = delete;

  const std::filesystem::path& file() const { return file_; }
  // The file exists; it exists and holds at least one byte.
  bool exists() const { return existed_[0]; }
  bool present() const { return present_; }

  struct Reading {
    bool empty = false;  // a database without any table
    // The save generation it records; absent when it records none (made before the record).
    std::optional<int64_t> generation;
  };
  // Opens the file for reading only and looks: a database, every table of `tables` in it
  // (unless it holds no table at all), all of it intact when `integrity` (every page, row
  // and index entry, for small files), a readable save generation. Absent with the reason
  // in `why` when one of these fails.
  std::optional<Reading> read(const std::vector<std::string_view>& tables, bool integrity,
                              std::string& why);
  // Opens the file for writing and makes, inside a transaction that is rolled back, the
  // kinds of write a save makes: a new table, new pages, a row of each of `tables` removed,
  // the generation's record rewritten. False with SQLite's reason in `why` when any of them
  // fails; the file keeps its bytes, its write-ahead log is not merged.
  bool probe_write(const std::vector<std::string_view>& tables, std::string& why);

  // Removes the companions that were not there when the check began, and the file itself
  // when it was not (nothing that the world held is in them): a refused world keeps only
  // the files it had.
  void remove_new_files() const;

 private:
  std::filesystem::path file_;
  bool existed_[4] = {false, false, false, false};  // the file, -wal, -shm, -journal
  bool present_ = false;
};

// Records in an open database how many saves of the world completed (table `meta`, key
// "generation", as the map keeps it); false when the write fails (logged).
bool write_save_generation(SqliteDb& db, int64_t generation);

}  // namespace engine
