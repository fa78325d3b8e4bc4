// The look at the world's databases before the world opens them: a world opens only when
// each of them can be read and written, holds its tables, is not older than the recorded
// save generation and, where it is small, is intact; a refused world keeps its files as
// they were.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/database_check.h"
#include "engine/server/server.h"

namespace engine {

namespace {

struct WorldDatabase {
  const char* file;      // in the world folder
  const char* what;      // in the messages: "the <what> <file> is missing"
  const char* database;  // "the <database> <file> cannot be used"
  const char* holder;    // "(the <holder> has 0)"
  std::vector<std::string_view> tables;
  // Checked whole at every open: the files are small, and a damaged index would make the
  // next save write a second record of a player.
  bool integrity;
  // A database that holds no save generation was made before the record: it is used as
  // generation 0 (the map) or not compared (the others, which record it from now on).
  bool generation_required;
};

const std::vector<WorldDatabase>& world_databases() {
  static const std::vector<WorldDatabase> list = {
      {"map.sqlite", "map", "map database", "map", {"sections"}, false, true},
      {"players.sqlite",
       "players database",
       "players database",
       "database",
       {"privileges"},
       true,
       false},
      {"storage.sqlite",
       "package storage",
       "package storage",
       "database",
       {"storage"},
       true,
       false},
  };
  return list;
}

constexpr const char* kAcceptOlder = "--set map_accept_older=true opens it anyway";

}  // namespace

void Server::check_databases() {
  const std::filesystem::path& world = options_.world_path;
  const std::string record = (world / "map.generation").string();
  const bool accept_older = settings_.get_bool("map_accept_older", false);
  std::vector<std::unique_ptr<DatabaseCheck>> checks;
  auto refuse = [&](std::string why) {
    open_error_ = std::move(why);
    for (const auto& c : checks) c->remove_new_files();
    log_.error(open_error_);
  };

  // Read only, every database first: nothing is written while one of them may be refused.
  std::vector<const WorldDatabase*> to_probe;
  for (const WorldDatabase& d : world_databases()) {
    checks.push_back(std::make_unique<DatabaseCheck>(world / d.file));
    DatabaseCheck& c = *checks.back();
    const std::string file = c.file().string();
    std::optional<DatabaseCheck::Reading> reading;
    if (c.present()) {
      std::string why;
      reading = c.read(d.tables, d.integrity, why);
      if (!reading) {
        refuse("The " + std::string(d.database) + " " + file +
               " cannot be used; the world is not opened (" + why + ")");
        return;
      }
    }
    if (!reading || reading->empty) {
      // Missing, empty, or a database without tables: made new when the world opens, unless
      // the world recorded saves, which it must then have lost.
      if (recorded_generation_ <= 0) continue;
      const std::string state = !c.exists() ? "missing" : c.present() ? "without tables" : "empty";
      const std::string what = "The " + std::string(d.what) + " " + file + " is " + state +
                               " but " + record + " records save generation " +
                               std::to_string(recorded_generation_) + " (the " + d.holder +
                               " has 0)";
      if (!accept_older) {
        refuse(what + "; it is refused so that nothing is lost (" + kAcceptOlder + ")");
        return;
      }
      engine_log(LogLevel::Warning, what + "; opened anyway (map_accept_older)");
      continue;
    }
    to_probe.push_back(&d);
    const std::optional<int64_t> g = d.generation_required
                                         ? std::optional<int64_t>(reading->generation.value_or(0))
                                         : reading->generation;
    if (recorded_generation_ < 0 || !g || *g >= recorded_generation_) continue;
    const std::string what = "the " + std::string(d.what) + " " + file + " has save generation " +
                             std::to_string(*g) + ", older than generation " +
                             std::to_string(recorded_generation_) + " recorded in " + record;
    if (!accept_older) {
      refuse("The world is refused: " + what + " (later saves are lost from it; " + kAcceptOlder +
             ")");
      return;
    }
    engine_log(LogLevel::Warning, what + "; opened anyway (map_accept_older)");
  }

  // Then a write into each, made and rolled back: a file that reads but cannot be written
  // would lose every save of the run.
  for (const WorldDatabase* d : to_probe) {
    DatabaseCheck probe(world / d->file);
    std::string why;
    if (!probe.probe_write(d->tables, why)) {
      refuse("The " + std::string(d->database) + " " + probe.file().string() +
             " cannot be written; the world is not opened (" + why + ")");
      return;
    }
  }
}

}  // namespace engine
