/*
 * Keeps each package's key/value fields in memory, moves them to and from storage.sqlite, and
 * guards the file calls that packages make. The constructor loads all stores at once; later edits
 * change just the maps and a dirty flag until save() writes the changed stores back. The file
 * calls of Storage first pass their path through allowed(), which resolves it and checks it
 * against the world and package folders, and then work on the resolved path. Failed world writes
 * are remembered by that path, so a later save can repeat them. UnrestrictedFiles shares the plain
 * read and split helpers but skips the path check.
 */
#include "engine/server/storage.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "engine/core/database_check.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/sqlite_db.h"
#include "engine/core/text.h"
#include "engine/core/world_files.h"
#include "engine/server/server.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string errno_text(int e) { return std::generic_category().message(e); }

// The world's own files, which the file calls never write (the engine rewrites them).
constexpr const char* kEngineFiles[] = {
    "world.conf",
    "map.generation",
    "generator.conf",
    "environment.conf",
    "bans.txt",
    "map.sqlite",
    "map.sqlite-wal",
    "map.sqlite-shm",
    "map.sqlite-journal",
    "players.sqlite",
    "players.sqlite-wal",
    "players.sqlite-shm",
    "players.sqlite-journal",
    "storage.sqlite",
    "storage.sqlite-wal",
    "storage.sqlite-shm",
    "storage.sqlite-journal",
};

// The path made absolute with symbolic links and "." / ".." resolved as far as it exists.
fs::path resolve(const fs::path& p) {
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  if (ec) abs = p;
  // weakly_canonical follows links in the part that exists and tidies the rest as text, so a file
  // that is yet to be created can be checked too.
  fs::path r = fs::weakly_canonical(abs, ec);
  if (ec) r = abs.lexically_normal();
  // A path ending in a slash has an empty last component. Left in, it would make within() compare
  // "" with a real name and fail for everything below such a root.
  if (!r.empty() && r.filename().empty()) r = r.parent_path();
  return r;
}

// Compares whole path components, not characters: /w/world2 is not within /w/world, because
// "world2" differs from "world". A path counts as within itself. Both arguments must already be
// resolved, since a ".." would be compared as an ordinary name.
bool within(const fs::path& p, const fs::path& root) {
  auto pi = p.begin();
  for (auto ri = root.begin(); ri != root.end(); ++ri, ++pi) {
    if (pi == p.end() || *pi != *ri) return false;
  }
  return true;
}

}  // namespace

// ---- plain file calls ----

namespace file_io {

// An empty file gives an empty string, while absent means that opening or reading failed and error
// holds the reason. On success error is left as it was.
std::optional<std::string> read(const fs::path& path, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = errno_text(errno);
    return std::nullopt;
  }
  std::string data;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  bool bad = std::ferror(f) != 0;
  // Taken before fclose, which may itself change errno.
  int e = errno;
  std::fclose(f);
  if (bad) {
    error = errno_text(e);
    return std::nullopt;
  }
  return data;
}

// Cuts at each '\n' and drops one '\r' before it. "a\r\n\nb" gives "a", "" and "b"; "a\n" gives
// just "a", because nothing is left after the cut and the loop ends. Empty text gives no lines.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

}  // namespace file_io

// ---- PackageStorage ----

std::string PackageStorage::get_string(const std::string& key) const {
  auto it = fields_.find(key);
  return it == fields_.end() ? std::string() : it->second;
}

// Sets dirty_ just when the stored fields really change, so writing the same value again, or
// removing an absent key, causes no database work. An empty value is never stored, which is why
// get_string can use "" for absent.
void PackageStorage::set_string(const std::string& key, std::string_view value) {
  auto it = fields_.find(key);
  if (value.empty()) {
    if (it == fields_.end()) return;
    fields_.erase(it);
  } else if (it == fields_.end()) {
    fields_.emplace(key, std::string(value));
  } else if (it->second != value) {
    it->second = std::string(value);
  } else {
    return;
  }
  dirty_ = true;
}

int64_t PackageStorage::get_int(const std::string& key) const {
  auto d = parse_decimal(trim(get_string(key)));
  if (!d || !std::isfinite(*d)) return 0;
  // The fraction is cut towards zero: "2.9" gives 2 and "-2.9" gives -2.
  double t = std::trunc(*d);
  // The bounds are -2^63, which an int64_t can hold, and 2^63, which is one too large, hence < on
  // one side and >= on the other. Casting a double outside this range would be undefined
  // behaviour.
  if (t < -9223372036854775808.0 || t >= 9223372036854775808.0) return 0;
  return static_cast<int64_t>(t);
}

void PackageStorage::set_int(const std::string& key, int64_t v) {
  set_string(key, std::to_string(v));
}

double PackageStorage::get_float(const std::string& key) const {
  auto d = parse_decimal(trim(get_string(key)));
  return d ? *d : 0;
}

void PackageStorage::set_float(const std::string& key, double v) { set_string(key, fmt_plain(v)); }

std::vector<std::string> PackageStorage::keys() const {
  std::vector<std::string> out;
  out.reserve(fields_.size());
  for (const auto& [k, v] : fields_) out.push_back(k);
  return out;
}

// ---- UnrestrictedFiles ----

std::optional<std::string> UnrestrictedFiles::read_file(const fs::path& path) {
  return file_io::read(path, last_error_);
}

std::optional<std::vector<std::string>> UnrestrictedFiles::read_lines(const fs::path& path) {
  auto data = read_file(path);
  if (!data) return std::nullopt;
  return file_io::split_lines(*data);
}

bool UnrestrictedFiles::file_exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool UnrestrictedFiles::write_file(const fs::path& path, std::string_view bytes) {
  if (write_file_atomic(path, bytes, &last_error_)) return true;
  log_->warning("[engine] writing " + path.string() + " failed: " + last_error_);
  return false;
}

bool UnrestrictedFiles::create_folders(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  // A folder that is already there is no error, so asking for it again succeeds.
  if (!ec) return true;
  last_error_ = ec.message();
  log_->warning("[engine] creating the folder " + path.string() + " failed: " + last_error_);
  return false;
}

bool UnrestrictedFiles::remove_file(const fs::path& path) {
  std::error_code ec;
  // Looks at the entry itself without following a link, so a link to a folder is deleted as a link
  // instead of being refused as a folder, and a link whose target is gone is still found.
  const fs::file_status status = fs::symlink_status(path, ec);
  if (!fs::exists(status)) return true;
  if (fs::is_directory(status)) {
    last_error_ = "it is a folder";
  } else if (fs::remove(path, ec)) {
    return true;
  } else {
    last_error_ = ec.message();
  }
  log_->warning("[engine] deleting " + path.string() + " failed: " + last_error_);
  return false;
}

// ---- Storage ----

Storage::Storage(Server& server) : server_(server), db_(std::make_unique<SqliteDb>(server.log())) {
  load();
}

// Defined here because the header merely declares SqliteDb, and the unique_ptr needs the complete
// type to delete it.
Storage::~Storage() = default;

// Every early return leaves loaded_ok_ false, and save() and record_generation() then refuse to
// write. This way a database that could not be read is not overwritten from empty stores.
void Storage::load() {
  if (server_.open_failed()) return;  // not beside something that is not a world
  const fs::path& world = server_.world_path();
  std::error_code ec;
  fs::create_directories(world, ec);
  if (!db_->open(world / "storage.sqlite",
                 parse_sqlite_sync(server_.settings().get("sqlite_synchronous").value_or(""))))
    return;
  if (!db_->exec("CREATE TABLE IF NOT EXISTS storage (package TEXT NOT NULL, key TEXT NOT NULL, "
                 "value BLOB NOT NULL, PRIMARY KEY (package, key))"))
    return;
  SqliteStatement select = db_->prepare("SELECT package, key, value FROM storage");
  std::map<std::string, PackageStorage> loaded;
  while (select.next_row()) {
    std::string value = select.column_blob(2);
    // An empty value means an absent key, the same rule as in set_string.
    if (value.empty()) continue;
    // Fills fields_ directly instead of through set_string, so freshly loaded stores are not
    // dirty.
    loaded[select.column_text(0)].fields_[select.column_text(1)] = std::move(value);
  }
  // The loop also ends when reading fails, so this tells an error from the last row. The rows went
  // into a local map, and a partial result is thrown away here.
  if (select.failed()) {
    server_.log().error(
        "[engine] storage.sqlite could not be read; package storage is not saved this run");
    return;
  }
  stores_ = std::move(loaded);
  loaded_ok_ = true;
}

// The reference stays valid while other packages are added, since a std::map does not move its
// elements and no code here erases a store.
PackageStorage& Storage::storage(const std::string& package) { return stores_[package]; }

// Returns true without opening a transaction when no store is dirty.
bool Storage::save() {
  if (!loaded_ok_) {
    server_.log().error("[engine] package storage not saved: storage.sqlite is not usable");
    return false;
  }
  bool any = false;
  for (const auto& [name, store] : stores_) any = any || store.dirty_;
  if (!any) return true;

  SqliteTransaction tx(*db_);
  if (!tx.active()) return false;
  // A changed store is replaced whole: all rows of the package are deleted, then its present
  // fields inserted. That is how removed keys leave the database, and a store that became empty
  // ends with no rows.
  SqliteStatement del = db_->prepare("DELETE FROM storage WHERE package = ?");
  SqliteStatement ins = db_->prepare("INSERT INTO storage (package, key, value) VALUES (?, ?, ?)");
  for (const auto& [name, store] : stores_) {
    if (!store.dirty_) continue;
    del.reset();
    if (!del.bind_text(1, name).run()) return false;
    for (const auto& [key, value] : store.fields_) {
      ins.reset();
      if (!ins.bind_text(1, name).bind_text(2, key).bind_blob(3, value).run()) return false;
    }
  }
  if (!tx.commit()) return false;
  // Cleared after the commit and not inside the loop, so that stores of a failed save stay dirty
  // and the next save writes them again.
  for (auto& [name, store] : stores_) store.dirty_ = false;
  return true;
}

void Storage::set_package_folders(std::vector<fs::path> folders) {
  package_folders_ = std::move(folders);
}

// Matches names directly in the world folder: map.sqlite there is the engine's, while
// sub/map.sqlite is an ordinary file for packages.
bool Storage::is_engine_file(const fs::path& canonical) const {
  if (canonical.parent_path() != resolve(server_.world_path())) return false;
  std::string name = canonical.filename().string();
  for (const char* f : kEngineFiles)
    if (name == f) return true;
  return false;
}

// Decides on the resolved path and returns that one, so callers must use the result and not the
// path they were given. The given path appears in the log, with what as the verb.
std::optional<fs::path> Storage::allowed(const fs::path& path, Access access, const char* what) {
  fs::path full = path.is_relative() ? server_.world_path() / path : path;
  fs::path p = resolve(full);
  fs::path world = resolve(server_.world_path());
  // The world folder itself is not a file in it, so it does not pass here.
  if (within(p, world) && p != world) {
    if (access == Access::Read || !is_engine_file(p)) return p;
    last_error_ = "the world's own file";
    server_.log().warning("[engine] " + std::string(what) + " " + path.string() +
                          " refused: the engine keeps this file");
    return std::nullopt;
  }
  if (access == Access::Read) {
    std::vector<fs::path> roots = package_folders_;
    const std::string& current = server_.current_package();
    // Covers the package that is loading now, whose folder may not be in package_folders_ yet.
    if (!current.empty())
      if (auto folder = server_.package_path(current)) roots.push_back(*folder);
    for (const fs::path& root : roots)
      if (!root.empty() && within(p, resolve(root))) return p;
  }
  last_error_ =
      access == Access::Read ? "outside the world and package folders" : "outside the world folder";
  server_.log().warning("[engine] " + std::string(what) + " " + path.string() +
                        " refused: " + last_error_);
  return std::nullopt;
}

std::optional<std::string> Storage::read_file(const fs::path& path) {
  auto p = allowed(path, Access::Read, "reading");
  if (!p) return std::nullopt;
  auto data = file_io::read(*p, last_error_);
  std::error_code ec;
  // A missing file is a normal case; any other failure is worth a line.
  if (!data && fs::exists(*p, ec))
    server_.log().warning("[engine] reading " + path.string() + " failed: " + last_error_);
  return data;
}

std::optional<std::vector<std::string>> Storage::read_lines(const fs::path& path) {
  auto data = read_file(path);
  if (!data) return std::nullopt;
  return file_io::split_lines(*data);
}

// False can mean missing or refused; a refusal also logs a warning and sets last_error_.
bool Storage::file_exists(const fs::path& path) {
  auto p = allowed(path, Access::Read, "looking up");
  if (!p) return false;
  std::error_code ec;
  return fs::exists(*p, ec);
}

bool Storage::write_file(const fs::path& path, std::string_view bytes) {
  auto p = allowed(path, Access::Write, "writing");
  if (!p) return false;
  return write_world_file(*p, path, bytes);
}

bool Storage::write_world_file(const fs::path& canonical, const fs::path& asked,
                               std::string_view bytes) {
  std::error_code ec;
  fs::create_directories(canonical.parent_path(), ec);
  // When the folders could not be created the write is not tried, and the next line takes the
  // reason from ec instead.
  const bool ok = !ec && write_file_atomic(canonical, bytes, &last_error_, server_.file_sync());
  if (ec) last_error_ = ec.message();
  if (ok) {
    failed_writes_.erase(canonical);
    return true;
  }
  server_.log().warning("[engine] writing " + asked.string() + " failed: " + last_error_);
  fs::path shown = canonical.lexically_relative(resolve(server_.world_path()));
  if (shown.empty()) shown = canonical;
  // Keyed by the resolved path, so a later write to the same file replaces the kept bytes, or
  // drops the entry on success, however the path was spelled.
  failed_writes_[canonical] = FailedWrite{std::string(bytes), shown.string(), last_error_};
  return false;
}

std::vector<std::string> Storage::retry_failed_writes() {
  std::vector<std::string> still;
  // A copy: each write updates the list.
  const std::map<fs::path, FailedWrite> pending = failed_writes_;
  for (const auto& [canonical, f] : pending) {
    if (write_world_file(canonical, f.shown_as, f.bytes)) continue;
    still.push_back(f.shown_as + " (" + last_error_ + ")");
  }
  return still;
}

// Skipped when loading failed, so that a database that could not be read is left untouched.
bool Storage::record_generation(int64_t generation) {
  return loaded_ok_ && write_save_generation(*db_, generation);
}

bool Storage::rename_file(const fs::path& from, const fs::path& to) {
  // Both paths are checked before either result is tested, so two bad paths give two warnings.
  auto a = allowed(from, Access::Write, "renaming");
  auto b = allowed(to, Access::Write, "renaming");
  if (!a || !b) return false;
  std::error_code ec;
  fs::rename(*a, *b, ec);
  if (!ec) return true;
  last_error_ = ec.message();
  server_.log().warning("[engine] renaming " + from.string() + " to " + to.string() +
                        " failed: " + last_error_);
  return false;
}

std::optional<UnrestrictedFiles> Storage::request_unrestricted_file_access() {
  const std::string& package = server_.current_package();
  if (package.empty()) {
    server_.log().info("[engine] unrestricted file access is given only while a package loads");
    return std::nullopt;
  }
  std::string trusted = server_.settings().get("trusted_packages").value_or("");
  std::string_view list = trusted;
  while (true) {
    size_t comma = list.find(',');
    // Compares whole trimmed names. With "other, pkg" the first pass sees "other", the second "
    // pkg", which trims to "pkg". The last name has no comma after it, and substr with npos then
    // takes the rest of the text.
    if (trim(list.substr(0, comma)) == package) return UnrestrictedFiles(server_.log());
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  server_.log().info("[engine] package " + package +
                     " is not trusted: no unrestricted file access");
  return std::nullopt;
}

}  // namespace engine
