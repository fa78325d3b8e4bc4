/*
 * Turns a world's settings and environment into conf text and back, derives seeds from text, and
 * reads or replaces whole files. The writers collect key and value pairs for Settings to format;
 * the readers parse them again and check each value, leaving the struct's default where a number
 * is missing or unusable. Only a missing game name makes a reader give up. The conversions touch
 * no file: reading and atomic replacement are separate functions that report failure through their
 * result and an optional error text.
 */
#include "engine/core/world_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/format.h"
#include "engine/core/settings.h"
#include "engine/core/table_text.h"
#include "engine/core/text.h"

namespace engine {

namespace {

// A missing key is silent and an unreadable one is logged, but both give nullopt, so the caller
// keeps its default.
std::optional<double> read_number(const std::map<std::string, std::string>& conf,
                                  const std::string& key, Logger& log) {
  auto it = conf.find(key);
  if (it == conf.end()) return std::nullopt;
  auto v = parse_decimal(trim(it->second, kSpacesTabsLineEnds));
  if (!v || !std::isfinite(*v)) {
    log.warning("[engine] environment.conf: unreadable " + key + " \"" + it->second + "\"");
    return std::nullopt;
  }
  return v;
}

}  // namespace

// A whole decimal number is used as it is and anything else is hashed, so " 42 " gives 42 while
// "12abc" gives a hash. Only blank text has no seed.
std::optional<uint64_t> seed_from_text(std::string_view text) {
  text = trim(text, kSpacesTabsLineEnds);
  if (text.empty()) return std::nullopt;
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (negative || (!digits.empty() && digits.front() == '+')) digits.remove_prefix(1);
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  const bool whole = !digits.empty() && ec == std::errc() && end == digits.data() + digits.size();
  // Negative seeds wrap to their two's complement, so "-1" gives 2^64 - 1. They reach down to
  // -2^63; a number beyond either range is hashed like a word.
  if (whole && (!negative || value <= (uint64_t{1} << 63)))
    return negative ? uint64_t{0} - value : value;
  // 64-bit FNV-1a over the trimmed text, sign included. Changing the constants or the trimming
  // would give the same words a different seed.
  uint64_t h = 14695981039346656037ULL;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

std::string exact_number_text(double x) {
  if (!std::isfinite(x)) return "0";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x);
  if (ec != std::errc()) return fmt_plain(x);
  return std::string(buf, end);
}

std::string write_world_conf(const WorldConf& conf) {
  return Settings::write_conf({{"game", conf.game}, {"created", std::to_string(conf.created)}});
}

std::optional<WorldConf> read_world_conf(const std::string& text, Logger& log) {
  auto conf = Settings::parse_conf(text);
  WorldConf out;
  auto game = conf.find("game");
  if (game == conf.end() || trim(game->second, kSpacesTabsLineEnds).empty()) {
    log.error("[engine] world.conf names no game");
    return std::nullopt;
  }
  out.game = std::string(trim(game->second, kSpacesTabsLineEnds));
  if (auto c = conf.find("created"); c != conf.end()) {
    auto v = parse_decimal(trim(c->second, kSpacesTabsLineEnds));
    // An unreadable creation time is dropped without a message; it does not make the world
    // unreadable.
    if (v && std::isfinite(*v)) out.created = static_cast<int64_t>(*v);
  }
  return out;
}

std::string write_environment(const Environment& env) {
  std::map<std::string, std::string> conf{
      {"game_time", exact_number_text(env.game_time)},
      {"time_of_day", exact_number_text(env.time_of_day)},
      {"day_count", std::to_string(env.day_count)},
  };
  // The names go into one serialized table under a single conf key, so they cannot collide with
  // the other keys.
  Value t = Value::table();
  for (const auto& [name, time] : env.introduced) t.set(Key(name), Value(time));
  conf["introduced_load_rules"] = serialize(t).value_or("return {}");
  return Settings::write_conf(conf);
}

Environment read_environment(const std::string& text, Logger& log) {
  auto conf = Settings::parse_conf(text);
  Environment env;
  if (auto v = read_number(conf, "game_time", log); v && *v >= 0) env.game_time = *v;
  // Keeps only the part within a day: 1.25 becomes 0.25 and -0.25 becomes 0.75.
  if (auto v = read_number(conf, "time_of_day", log)) env.time_of_day = *v - std::floor(*v);
  if (auto v = read_number(conf, "day_count", log); v && *v >= 0)
    env.day_count = static_cast<int64_t>(*v);
  if (auto it = conf.find("introduced_load_rules"); it != conf.end()) {
    auto t = deserialize(trim(it->second, kSpacesTabsLineEnds), &log);
    if (!t || !t->is_table()) {
      log.warning("[engine] environment.conf: unreadable introduced_load_rules");
    } else {
      // Entries of the wrong type are skipped one by one, so a bad one does not cost the others.
      for (const auto& [key, value] : *t->table_ptr())
        if (key.is_string() && value.is_number() && std::isfinite(value.as_number()))
          env.introduced[key.string()] = value.as_number();
    }
  }
  return env;
}

std::optional<std::string> read_whole_file(const std::filesystem::path& path, std::string* error) {
  std::error_code ec;
  // A folder opens as a stream that reads nothing: say what it is instead.
  if (std::filesystem::is_directory(path, ec)) {
    if (error) *error = "is a directory";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = std::strerror(errno);
    return std::nullopt;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  // Inserting an empty file's buffer sets the fail bit of ss, not of in; testing in.bad()
  // therefore lets an empty file through as "".
  if (in.bad()) {
    if (error) *error = std::strerror(errno);
    return std::nullopt;
  }
  return ss.str();
}

namespace {

std::string errno_text(int e) { return std::strerror(e); }

// Writes every byte, going on after a partial write or an interruption.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure, or the loop could spin without progress.
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

int fsync_retrying(int fd) {
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

}  // namespace

bool write_file_atomic(const std::filesystem::path& path, std::string_view bytes,
                       std::string* error, FileSync sync) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // The temporary file lies beside the target because a rename replaces atomically only within one
  // file system. O_TRUNC clears a leftover from an earlier crash.
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(errno_text(errno));
  bool ok = write_all(fd, bytes);
  // Saved at once, since close and remove may overwrite errno. It matters only when ok is false.
  int e = errno;
  // The bytes reach the disk before the name points at them: a crash of the machine leaves
  // the old file or the new one, never a new name over missing data.
  if (ok && sync == FileSync::Durable && fsync_retrying(fd) != 0) {
    ok = false;
    e = errno;
  }
  // close can report a late write error; it counts only if nothing failed before, so the first
  // cause is the one reported.
  if (::close(fd) != 0 && ok) {
    ok = false;
    e = errno;
  }
  std::error_code ec;
  if (!ok) {
    std::filesystem::remove(tmp, ec);
    return fail(errno_text(e));
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    const std::string why = ec.message();
    std::filesystem::remove(tmp, ec);
    return fail(why);
  }
  if (sync != FileSync::Durable) return true;
  // The rename itself is on the disk once the folder is.
  std::filesystem::path folder = path.parent_path();
  // A bare file name such as "world.conf" has an empty parent, which open would refuse. From here
  // on the new file is already in place, so false means its durability is unconfirmed, not that
  // the old content remains.
  if (folder.empty()) folder = ".";
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return fail("syncing the folder: " + errno_text(errno));
  // Some file systems cannot sync a folder (EINVAL): their renames are as durable as they get.
  const bool synced = fsync_retrying(dir) == 0 || errno == EINVAL;
  e = errno;
  ::close(dir);
  if (!synced) return fail("syncing the folder: " + errno_text(e));
  return true;
}

}  // namespace engine
