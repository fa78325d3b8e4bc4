// World-folder files and package storage (key/value stores per package, saved with the world
// in storage.sqlite), the path rules for package file access and unrestricted file access.
// Part of the engine's surface for games.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Logger;
class Server;
class SqliteDb;

// One package's key/value store. Values are texts; numbers are kept in their text form.
class PackageStorage {
 public:
  std::string get_string(const std::string& key) const;             // "" when absent
  void set_string(const std::string& key, std::string_view value);  // "" removes
  int64_t get_int(const std::string& key) const;                    // 0 when absent or unreadable
  void set_int(const std::string& key, int64_t v);
  double get_float(const std::string& key) const;    // 0 when absent or unreadable
  void set_float(const std::string& key, double v);  // the plain number form
  bool contains(const std::string& key) const { return fields_.count(key) > 0; }
  std::vector<std::string> keys() const;  // sorted
  const std::map<std::string, std::string>& fields() const { return fields_; }

  // Whether something changed since the last save.
  bool dirty() const { return dirty_; }

 private:
  friend class Storage;
  std::map<std::string, std::string> fields_;
  bool dirty_ = false;
};

// File calls without path restrictions: handed only to trusted packages while they load.
class UnrestrictedFiles {
 public:
  explicit UnrestrictedFiles(Logger& log) : log_(&log) {}
  std::optional<std::string> read_file(const std::filesystem::path& path);
  std::optional<std::vector<std::string>> read_lines(const std::filesystem::path& path);
  bool file_exists(const std::filesystem::path& path);
  bool write_file(const std::filesystem::path& path, std::string_view bytes);
  bool create_folders(const std::filesystem::path& path);
  // Deletes the file; true also when there was none. False (with a "warning" line) when
  // it exists and cannot be deleted, or is a folder.
  bool remove_file(const std::filesystem::path& path);
  const std::string& last_file_error() const { return last_error_; }

 private:
  Logger* log_;
  std::string last_error_;
};

class Storage {
 public:
  // Opens storage.sqlite in the world folder and loads every package's store.
  explicit Storage(Server& server);
  ~Storage();
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;

  // The key/value store of a package (created empty on first use).
  PackageStorage& storage(const std::string& package);
  // Writes the changed stores in one transaction; false when the database is not usable.
  bool save();
  // Records the world's save generation in storage.sqlite (after a save).
  bool record_generation(int64_t generation);
  // Writes once more every world file whose last write failed (a game's file that a save
  // did not get onto the disk): the names with the reasons of those that fail again.
  std::vector<std::string> retry_failed_writes();

  // World and package files. Relative paths are taken from the world folder. Reads are
  // allowed under the world folder and every package folder, writes under the world folder
  // only; anything else is refused (false or absent, a "warning" line).
  std::optional<std::string> read_file(const std::filesystem::path& path);
  // The lines of a file without their line ends (a last line end adds no empty line).
  std::optional<std::vector<std::string>> read_lines(const std::filesystem::path& path);
  bool file_exists(const std::filesystem::path& path);
  // Creates or truncates the file (and missing folders inside the world folder). The bytes
  // go to a temporary file first, renamed over the old one, so a crash never leaves half a file.
  // A write that fails is kept and made again by every save until one succeeds (or the
  // game writes the file again): until then each save reports it failed.
  bool write_file(const std::filesystem::path& path, std::string_view bytes);
  // Renames a file of the world folder to another name there, replacing a file of that
  // name (a game moves an unreadable file aside). False, with a "warning" line, when it fails.
  bool rename_file(const std::filesystem::path& from, const std::filesystem::path& to);
  // The system's reason text of the last failed file call.
  const std::string& last_file_error() const { return last_error_; }

  // A handle for reading and writing anywhere: only while the current package loads and
  // is named in the setting `trusted_packages` (comma-separated); otherwise absent.
  std::optional<UnrestrictedFiles> request_unrestricted_file_access();

  // The package folders readable through the file calls. The loader sets the whole list;
  // the folder of the package that is loading is always readable.
  void set_package_folders(std::vector<std::filesystem::path> folders);

 private:
  enum class Access { Read, Write };
  // The path made absolute and normalised when the access is allowed, else absent (logged).
  std::optional<std::filesystem::path> allowed(const std::filesystem::path& path, Access access,
                                               const char* what);
  void load();
  bool is_engine_file(const std::filesystem::path& canonical) const;

  // Writes the file; a failure is noted for the saves (failed_writes_), a success clears it.
  bool write_world_file(const std::filesystem::path& canonical, const std::filesystem::path& asked,
                        std::string_view bytes);

  Server& server_;
  std::unique_ptr<SqliteDb> db_;
  std::map<std::string, PackageStorage> stores_;
  struct FailedWrite {
    std::string bytes, shown_as, reason;
  };
  std::map<std::filesystem::path, FailedWrite> failed_writes_;  // by the resolved path
  std::vector<std::filesystem::path> package_folders_;
  std::string last_error_;
  bool loaded_ok_ = false;  // false: the database is not written, to keep what it holds
};

// Shared by the file calls: plain reads and writes with the reason of a failure.
namespace file_io {
std::optional<std::string> read(const std::filesystem::path& path, std::string& error);
std::vector<std::string> split_lines(std::string_view text);
}  // namespace file_io

}  // namespace engine
