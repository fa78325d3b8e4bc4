// Building a server: every subsystem in its order, and opening (or creating) the world
// folder with its world, generator and environment files.
#include "engine/server/server.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "engine/core/hash.h"
#include "engine/core/text.h"
#include "engine/core/world_files.h"
#include "engine/map/map.h"
#include "engine/map/map_database.h"
#include "engine/mapgen/mapgen.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/inventories.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/active_area.h"
#include "engine/server/commands.h"
#include "engine/server/generator_defaults.h"
#include "engine/server/players_database.h"
#include "engine/server/rules.h"
#include "engine/server/scheduler.h"
#include "engine/server/storage.h"
#include "engine/world/area_loader.h"
#include "engine/world/entities.h"
#include "engine/world/light.h"
#include "engine/world/liquids.h"
#include "engine/world/queries.h"
#include "engine/world/schematics.h"
#include "engine/world/support.h"

namespace engine {

namespace {

// What the map needs of its server, the chunk size read from the generator settings.
MapContext map_context(Server& server) {
  // The 5 stays when the setting is absent or holds no number. A number is truncated first and
  // clamped afterwards, so "3.9" gives 3 and "12.7" gives 12, then 10.
  int chunksize = 5;
  if (std::optional<std::string> cs = server.generator_setting("chunksize")) {
    if (std::optional<double> n = Settings::parse_number(*cs))
      chunksize = std::clamp(static_cast<int>(*n), 1, 10);
  }
  // A world that could not be opened gets a private in-memory map: nothing is read from
  // (or written to) a folder that is not the world's.
  const std::filesystem::path path =
      server.open_failed() ? std::filesystem::path() : server.world_path();
  return MapContext{server.registry(), server.log(), server.settings(),
                    server.clock(),    path,         chunksize};
}

}  // namespace

// A failed open does not throw: open_error_ is set and every subsystem is built all the same, so
// whoever constructs a Server has to ask open_failed() before using the world.
Server::Server(ServerOptions options)
    : options_(std::move(options)), settings_(options_.settings), registry_(log_) {
  // Done before the first message of this body, so that a quiet server also keeps the log_level
  // warning off stderr.
  if (options_.quiet) log_.set_stderr_enabled(false);
  const std::string level = settings_.get("log_level").value_or("action");
  if (auto l = parse_log_level(level)) {
    log_.set_threshold(*l);
  } else {
    engine_log(LogLevel::Warning, "unknown log_level \"" + level + "\", using \"action\"");
  }
  // Ordinary choices need not repeat between runs: seed from the wall and monotonic clocks.
  const uint64_t entropy = mix64(static_cast<uint64_t>(clock_.wall_clock_seconds()) ^
                                 (clock_.monotonic_us() << 20) ^ reinterpret_cast<uintptr_t>(this));
  random_.seed_with(static_cast<int64_t>(entropy));
  // The second generator is seeded with a further mix of the same entropy, so the two do not run
  // through the same sequence. Neither seed has to do with world_seed_, which decides the terrain.
  rule_random_.seed_with(static_cast<int64_t>(mix64(entropy)));
  random_.set_logger(&log_);
  rule_random_.set_logger(&log_);

  // Has to come before the subsystems: it fills the generator settings, the world seed, the clock,
  // the introduced rules and the recorded generation, which the lines below read. map_context, for
  // one, takes the chunk size from the settings loaded here.
  open_world();
  if (!open_failed()) check_databases();

  storage_ = std::make_unique<Storage>(*this);
  map_ = std::make_unique<Map>(map_context(*this));
  // Needs map_, because the generation is asked of the map's own database. It can still set
  // open_error_ at this late point, with the map already built.
  if (!open_failed()) check_map_generation();
  scheduler_ = std::make_unique<Scheduler>(*this);
  rules_ = std::make_unique<Rules>(*this);
  players_database_ = std::make_unique<PlayersDatabase>(*this);
  commands_ = std::make_unique<Commands>(*this);
  players_ = std::make_unique<Players>(*this);
  interact_ = std::make_unique<Interact>(*this);
  inventories_ = std::make_unique<Inventories>(*this);
  crafting_ = std::make_unique<Crafting>(*this);
  screens_ = std::make_unique<Screens>(*this);
  entities_ = std::make_unique<Entities>(*this);
  // Entities receives a plain pointer, so players_ has to exist by now and must not be replaced
  // while entities_ uses it.
  entities_->set_player_link(players_.get());
  light_ = std::make_unique<Light>(*this);
  liquids_ = std::make_unique<Liquids>(*this);
  support_ = std::make_unique<Support>(*this);
  queries_ = std::make_unique<Queries>(*this);
  schematics_ = std::make_unique<Schematics>(*this);
  area_loader_ = std::make_unique<AreaLoader>(*this);
  mapgen_ = std::make_unique<Mapgen>(*this);
  Mapgen& mapgen = *mapgen_;
  // Players is built before Mapgen, so its two height functions are handed over here. They capture
  // a reference to the Mapgen object itself and would dangle if mapgen_ were replaced.
  players_->set_spawn_level([&mapgen](int x, int z) { return mapgen.spawn_level(x, z); });
  players_->set_surface_estimate([&mapgen](int x, int z) { return mapgen.surface_height(x, z); });
  active_area_ = std::make_unique<ActiveArea>(*this);
  // This reads players_ at each call, so it sees the positions of that moment. A later call of
  // set_player_positions installs another source.
  active_area_->set_player_positions([this] { return players_->positions(); });

  // environment.conf was read before rules_ existed; its list waited in restored_introduced_ until
  // now.
  rules_->restore_introduced(restored_introduced_);
  map_->set_on_section_loaded([this](Section& s) { section_loaded_from_database(s); });
  map_->set_on_section_generated([this](Section& s) { rules_->section_loaded(s.pos, false); });
}

// shutdown() does its work once only, so a server that was shut down explicitly is not saved a
// second time here.
Server::~Server() { shutdown(); }

// ---------------------------------------------------------------------------------------
// The world folder

void Server::open_world() {
  namespace fs = std::filesystem;
  const fs::path& path = options_.world_path;
  if (path.empty()) {
    open_error_ = "No world folder given";
    return;
  }
  // With an error code the filesystem calls report failures through ec instead of throwing out of
  // the constructor.
  std::error_code ec;
  if (fs::exists(path, ec) && !fs::is_directory(path, ec)) {
    open_error_ = "World folder " + path.string() + " is not a folder";
    return;
  }
  // A folder that already exists is no error here, so new and existing worlds take the same path.
  fs::create_directories(path, ec);
  if (ec) {
    open_error_ = "Cannot create the world folder " + path.string() + ": " + ec.message();
    return;
  }
  // The presence of world.conf alone decides: a folder holding other files but no world.conf is
  // treated as a new world.
  const bool exists = fs::exists(path / "world.conf", ec);
  const bool ok = exists ? read_world() : create_world();
  if (!ok && open_error_.empty()) open_error_ = "Cannot open the world " + path.string();
  if (!open_error_.empty()) log_.error(open_error_);
}

// world.conf is written first, then the generator and environment files. If the process is killed
// in between, the next run finds world.conf and goes through read_world, which copes with the
// other two being absent.
bool Server::create_world() {
  const std::filesystem::path& path = options_.world_path;
  game_ = options_.game.empty() ? "survival" : options_.game;
  std::string err;
  if (!write_file_atomic(path / "world.conf",
                         write_world_conf({game_, clock_.wall_clock_seconds()}), &err,
                         file_sync())) {
    open_error_ = "Cannot write " + (path / "world.conf").string() + ": " + err;
    return false;
  }
  // Every generator default is stored with the world, the server's own setting taking precedence.
  // Later runs read the stored values, so a changed setting does not alter an existing world.
  for (const GeneratorDefault& d : generator_defaults())
    gen_settings_[d.key] = settings_.get(d.key).value_or(d.value);
  // The sources are tried in order: the option, the "seed" setting, then the clocks. A text that
  // seed_from_text turns down falls through to the next source.
  std::optional<uint64_t> seed;
  if (options_.seed) seed = seed_from_text(*options_.seed);
  if (!seed) {
    if (auto s = settings_.get("seed")) seed = seed_from_text(*s);
  }
  world_seed_ =
      seed ? *seed
           : mix64(static_cast<uint64_t>(clock_.wall_clock_seconds()) ^ clock_.monotonic_us());
  // Must follow the loop above, which could have stored the setting's raw text. The number is kept
  // instead: "hello" is stored as 11831194018420276491.
  gen_settings_["seed"] = std::to_string(world_seed_);
  if (!write_generator_conf() || !write_environment_conf()) {
    open_error_ = "Cannot write the world files in " + path.string() + ": " + last_write_error_;
    return false;
  }
  world_created_ = true;
  engine_log(LogLevel::Action, "created world " + path.string() + " for the game " + game_);
  return true;
}

bool Server::read_world() {
  const std::filesystem::path& path = options_.world_path;
  std::string err;
  auto world = read_whole_file(path / "world.conf", &err);
  if (!world) {
    open_error_ = "Cannot read " + (path / "world.conf").string() + ": " + err;
    return false;
  }
  auto conf = read_world_conf(*world, log_);
  if (!conf) {
    open_error_ = "The world " + path.string() + " is unreadable: world.conf names no game";
    return false;
  }
  // An empty option accepts whatever game the world names; a different name is refused, and no
  // file has been changed by then.
  if (!options_.game.empty() && conf->game != options_.game) {
    open_error_ = "The world " + path.string() + " belongs to the game \"" + conf->game +
                  "\", not \"" + options_.game + "\"";
    return false;
  }
  game_ = conf->game;

  std::error_code ec;
  if (std::filesystem::exists(path / "generator.conf", ec)) {
    auto gen = read_whole_file(path / "generator.conf", &err);
    if (!gen) {
      open_error_ = "Cannot read " + (path / "generator.conf").string() + ": " + err;
      return false;
    }
    // The file replaces the whole map of settings; defaults and server settings are not merged in.
    gen_settings_ = Settings::parse_conf(*gen);
    auto it = gen_settings_.find("seed");
    if (it == gen_settings_.end() || !seed_from_text(it->second)) {
      // A new seed would generate a different world around the saved one.
      open_error_ = "Cannot read " + (path / "generator.conf").string() +
                    ": it holds no seed; the world's seed is unknown";
      return false;
    }
  }
  std::optional<uint64_t> seed;
  if (auto it = gen_settings_.find("seed"); it != gen_settings_.end())
    seed = seed_from_text(it->second);
  // Reached only when generator.conf does not exist, since a file without a usable seed was
  // refused above. The new seed is only flagged as changed here; write_generator_conf clears the
  // flag once it is on disk.
  if (!seed) {
    engine_log(LogLevel::Warning, "the world has no seed; a new one is stored");
    seed = mix64(static_cast<uint64_t>(clock_.wall_clock_seconds()) ^ clock_.monotonic_us());
    gen_settings_["seed"] = std::to_string(*seed);
    gen_settings_changed_ = true;
  }
  world_seed_ = *seed;

  // Without this file the clock keeps its initial state and no introduced rules are restored.
  if (std::filesystem::exists(path / "environment.conf", ec)) {
    auto env_text = read_whole_file(path / "environment.conf", &err);
    if (!env_text) {
      open_error_ = "Cannot read " + (path / "environment.conf").string() + ": " + err;
      return false;
    }
    Environment env = read_environment(*env_text, log_);
    clock_.restore(env.game_time, env.time_of_day, env.day_count);
    restored_introduced_ = std::move(env.introduced);
  }
  return read_recorded_generation();
}

namespace {

constexpr const char* kGenerationFile = "map.generation";

// The recorded save generation: a whole number written in decimal digits, small enough
// that later saves can count it up.
std::optional<int64_t> whole_generation(std::string_view text) {
  text = trim(text, kSpacesTabsLineEnds);
  // INT64_MAX has 19 digits, so a longer text is refused outright, leading zeros included.
  if (text.empty() || text.size() > 19) return std::nullopt;
  int64_t g = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Tested before multiplying, so g cannot overflow. With g at 922337203685477580 a following 6
    // passes and gives INT64_MAX - 1, while a 7 is refused.
    if (g > (INT64_MAX - 1 - (c - '0')) / 10) return std::nullopt;
    g = g * 10 + (c - '0');
  }
  return g;
}

}  // namespace

// A missing file is normal and leaves recorded_generation_ as it was. A file that exists but
// yields no number refuses the world, because the age of the databases could then not be judged.
bool Server::read_recorded_generation() {
  const std::filesystem::path& path = options_.world_path;
  const std::filesystem::path file = path / kGenerationFile;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return true;  // none recorded yet
  std::string err;
  auto text = read_whole_file(file, &err);
  std::optional<int64_t> g;
  std::string value;
  if (text) {
    const auto conf = Settings::parse_conf(*text);
    if (auto it = conf.find("generation"); it != conf.end()) {
      value = it->second;
      g = whole_generation(value);
    }
  }
  // An unreadable file, a missing key and a malformed number all leave g empty; the message tells
  // the three apart.
  if (!g) {
    open_error_ = "Cannot read " + file.string() + ": " +
                  (!text ? err
                   : value.empty()
                       ? std::string("no save generation")
                       : "no save generation (\"" + value + "\" is not a whole number from 0 to " +
                             std::to_string(INT64_MAX - 1) + ")");
    return false;
  }
  recorded_generation_ = *g;
  return true;
}

void Server::check_map_generation() {
  MapDatabase& db = map_->database();
  if (!db.ok()) {
    open_error_ = "The map database " + (options_.world_path / "map.sqlite").string() +
                  " cannot be used; the world is not opened";
    log_.error(open_error_);
    return;
  }
  // With a record of 12 and a database at 9 the map continues from 12, and the next save is 13.
  // With a record of 9 and a database at 10, as a kill during a save leaves them, the database's
  // 10 stands.
  map_generation_ = db.generation();
  // A map older than the record opens only with map_accept_older (the database check said
  // so): its saves count on from the record.
  if (recorded_generation_ > map_generation_) map_generation_ = recorded_generation_;
}

bool Server::record_map_generation() {
  // The databases first: a kill between them and the file leaves each database newer than
  // the record, never older.
  const int64_t next = map_generation_ + 1;
  if (!map_->database().set_generation(next)) {
    note_save_failure("map.sqlite (the save generation)");
    return false;
  }
  // Advanced as soon as the map database holds the number, even if a later step fails. If 8
  // reaches the map but not the players, the next attempt writes 9 everywhere, and
  // recorded_generation_ stays at 7 until the file is written.
  map_generation_ = next;
  if (options_.world_path.empty()) return true;  // an in-memory map has no record beside it
  if (!players_database_->record_generation(next)) {
    note_save_failure("players.sqlite (the save generation)");
    return false;
  }
  if (!storage_->record_generation(next)) {
    note_save_failure("storage.sqlite (the save generation)");
    return false;
  }
  if (!write_file_atomic(options_.world_path / kGenerationFile,
                         Settings::write_conf({{"generation", std::to_string(map_generation_)}}),
                         &last_write_error_, file_sync())) {
    engine_log(LogLevel::Error,
               std::string("cannot write ") + kGenerationFile + ": " + last_write_error_);
    note_save_failure(std::string(kGenerationFile) + " (" + last_write_error_ + ")");
    return false;
  }
  recorded_generation_ = map_generation_;
  return true;
}

bool Server::write_generator_conf() {
  if (!write_file_atomic(options_.world_path / "generator.conf",
                         Settings::write_conf(gen_settings_), &last_write_error_, file_sync())) {
    engine_log(LogLevel::Error, "cannot write generator.conf: " + last_write_error_);
    return false;
  }
  // Cleared only after a successful write, so a failed one leaves the settings marked as unsaved.
  // The reason stays in last_write_error_, which create_world puts into its message.
  gen_settings_changed_ = false;
  return true;
}

bool Server::write_environment_conf() {
  Environment env;
  env.game_time = clock_.game_time_precise();
  env.time_of_day = clock_.time_of_day();
  env.day_count = clock_.day_count();
  // create_world calls this from the constructor before rules_ is built; the restored list stands
  // in then.
  env.introduced = rules_ ? rules_->introduced() : restored_introduced_;
  if (!write_file_atomic(options_.world_path / "environment.conf", write_environment(env),
                         &last_write_error_, file_sync())) {
    engine_log(LogLevel::Error, "cannot write environment.conf: " + last_write_error_);
    return false;
  }
  return true;
}

}  // namespace engine
