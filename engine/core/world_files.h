// The world folder's small files: world.conf (game, creation time), generator.conf and
// environment.conf (game time, time of day, day count, introduced load rules), the
// world-seed rule, and whole-file writes that a killed process never leaves half done.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/log.h"

namespace engine {

// The world seed of a text: a decimal integer (a negative one as two's complement), else
// the FNV-1a hash of the text. Absent for blank text (the caller takes the wall clock).
std::optional<uint64_t> seed_from_text(std::string_view text);

// A number written so that it reads back exactly (shortest round-trip form).
std::string exact_number_text(double x);

struct WorldConf {
  std::string game;
  int64_t created = 0;  // wall-clock seconds
};
std::string write_world_conf(const WorldConf& conf);
// Absent (and an error line) when the game name is missing.
std::optional<WorldConf> read_world_conf(const std::string& text, Logger& log);

struct Environment {
  double game_time = 0;
  double time_of_day = 0.25;
  int64_t day_count = 0;
  std::map<std::string, double> introduced;  // load rule name -> game time
};
std::string write_environment(const Environment& env);
// Unreadable values are logged and keep their defaults; the rest is used.
Environment read_environment(const std::string& text, Logger& log);

// Reads a whole file; absent when it cannot be read (error text in *error when given).
std::optional<std::string> read_whole_file(const std::filesystem::path& path,
                                           std::string* error = nullptr);
// Whether a write waits for the disk. Durable: the file's bytes are synced before the
// rename and its folder after it, so that a crash of the machine leaves the old or the new
// file. Unsynced: a crash of the process is still safe (test worlds, `sqlite_synchronous`
// off).
enum class FileSync { Durable, Unsynced };

// Writes a temporary file beside the target and renames it over the target, so the file
// is always either the old or the new text. On a failure the target is as it was and the
// temporary file is gone.
bool write_file_atomic(const std::filesystem::path& path, std::string_view bytes,
                       std::string* error = nullptr, FileSync sync = FileSync::Durable);

}  // namespace engine
