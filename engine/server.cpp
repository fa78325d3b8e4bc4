/*
 * Holds one world together with the subsystems that work on it, and takes them through a fixed
 * life. The constructor opens or creates the world folder and then builds the subsystems,
 * load_packages runs the packages once inside the registration window, step advances the game, and
 * shutdown saves and stops it. A failed open is kept in open_error_ and a failed load in
 * start_error_, and the later calls check for failure before they work. Generator settings, clock
 * and introduced rules are read before the subsystems exist and written back by save_all.
 */
#include "engine/server.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "engine/core/active_area.h"
#include "engine/core/commands.h"
#include "engine/core/hash.h"
#include "engine/core/rules.h"
#include "engine/core/scheduler.h"
#include "engine/core/storage.h"
#include "engine/core/text.h"
#include "engine/core/world_files.h"
#include "engine/map/map.h"
#include "engine/mapgen/mapgen.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/inventories.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/world/area_loader.h"
#include "engine/world/entities.h"
#include "engine/world/light.h"
#include "engine/world/liquids.h"
#include "engine/world/queries.h"
#include "engine/world/schematics.h"
#include "engine/world/support.h"

namespace engine {

namespace {

// Generator settings stored with a new world: the server setting when given, else the
// platform default. (The seed follows its own rule.)
struct GeneratorDefault {
  const char* key;
  const char* value;
};
constexpr GeneratorDefault kGeneratorDefaults[] = {
    {"mg_name", "terrain"},       {"water_level", "1"},
    {"chunksize", "5"},           {"mg_flags", "caves,dungeons,decorations,light,biomes"},
    {"mgflat_ground_level", "8"}, {"mgflat_spflags", "nolakes,nohills"},
};

// Gives nullopt for a key outside the table, the seed among them.
std::optional<std::string> generator_default(const std::string& key) {
  for (const GeneratorDefault& d : kGeneratorDefaults)
    if (key == d.key) return std::string(d.value);
  return std::nullopt;
}

}  // namespace

Server::Server(ServerOptions options)
    : options_(std::move(options)), settings_(options_.settings), registry_(log_) {
  if (options_.quiet) log_.set_stderr_enabled(false);
  const std::string level = settings_.get("log_level").value_or("action");
  // An unknown level name only causes a warning; the threshold is then left as the log had it.
  if (auto l = parse_log_level(level)) {
    log_.set_threshold(*l);
  } else {
    engine_log(LogLevel::Warning, "unknown log_level \"" + level + "\", using \"action\"");
  }
  // Ordinary choices need not repeat between runs: seed from the wall and monotonic clocks.
  const uint64_t entropy = mix64(static_cast<uint64_t>(clock_.wall_clock_seconds()) ^
                                 (clock_.monotonic_us() << 20) ^ reinterpret_cast<uintptr_t>(this));
  random_.seed_with(static_cast<int64_t>(entropy));
  // Seeded from a further mix of the same entropy, so the two generators do not run through the
  // same sequence.
  rule_random_.seed_with(static_cast<int64_t>(mix64(entropy)));
  random_.set_logger(&log_);
  rule_random_.set_logger(&log_);

  // Must come before the subsystems are built: it sets the game, the seed, the generator settings
  // and the clock. A failure does not stop the constructor, so the subsystems exist in either case
  // and shutdown can use the scheduler.
  open_world();

  storage_ = std::make_unique<Storage>(*this);
  map_ = std::make_unique<Map>(*this);
  scheduler_ = std::make_unique<Scheduler>(*this);
  rules_ = std::make_unique<Rules>(*this);
  commands_ = std::make_unique<Commands>(*this);
  players_ = std::make_unique<Players>(*this);
  interact_ = std::make_unique<Interact>(*this);
  inventories_ = std::make_unique<Inventories>(*this);
  crafting_ = std::make_unique<Crafting>(*this);
  screens_ = std::make_unique<Screens>(*this);
  entities_ = std::make_unique<Entities>(*this);
  light_ = std::make_unique<Light>(*this);
  liquids_ = std::make_unique<Liquids>(*this);
  support_ = std::make_unique<Support>(*this);
  queries_ = std::make_unique<Queries>(*this);
  schematics_ = std::make_unique<Schematics>(*this);
  area_loader_ = std::make_unique<AreaLoader>(*this);
  mapgen_ = std::make_unique<Mapgen>(*this);
  active_area_ = std::make_unique<ActiveArea>(*this);

  // read_world ran before rules_ existed, so what it read was parked in restored_introduced_ and
  // is handed over here.
  rules_->restore_introduced(restored_introduced_);
  // The two hooks differ in the flag given to the rules: true for a section that came from the
  // database, false for a freshly generated one. Only stored sections pass through the entities
  // first.
  map_->set_on_section_loaded([this](Section& s) { section_loaded_from_database(s); });
  map_->set_on_section_generated([this](Section& s) { rules_->section_loaded(s.pos, false); });
}

// Calling shutdown by hand beforehand is fine, as a second call returns at once.
Server::~Server() { shutdown(); }

void Server::engine_log(LogLevel level, const std::string& text) {
  log_.log(level, "[engine] " + text);
}

// ---------------------------------------------------------------------------------------
// The world folder

void Server::open_world() {
  namespace fs = std::filesystem;
  const fs::path& path = options_.world_path;
  if (path.empty()) {
    open_error_ = "No world folder given";
    return;
  }
  // With an error_code the filesystem calls report failures through ec instead of throwing.
  std::error_code ec;
  if (fs::exists(path, ec) && !fs::is_directory(path, ec)) {
    open_error_ = "World folder " + path.string() + " is not a folder";
    return;
  }
  fs::create_directories(path, ec);
  // Only ec is tested, because create_directories also returns false when the folder is already
  // there, which is no error.
  if (ec) {
    open_error_ = "Cannot create the world folder " + path.string() + ": " + ec.message();
    return;
  }
  // The presence of world.conf alone decides between reading and creating, so an existing folder
  // without it becomes a new world.
  const bool exists = fs::exists(path / "world.conf", ec);
  const bool ok = exists ? read_world() : create_world();
  // A fallback, so that a failure is never left without a message: a non-empty open_error_ is what
  // marks the open as failed in the log line below.
  if (!ok && open_error_.empty()) open_error_ = "Cannot open the world " + path.string();
  if (!open_error_.empty()) log_.error(open_error_);
}

bool Server::create_world() {
  const std::filesystem::path& path = options_.world_path;
  game_ = options_.game.empty() ? "survival" : options_.game;
  std::string err;
  if (!write_file_atomic(path / "world.conf",
                         write_world_conf({game_, clock_.wall_clock_seconds()}), &err)) {
    open_error_ = "Cannot write " + (path / "world.conf").string() + ": " + err;
    return false;
  }
  // The values are fixed in the world at creation, so a later change of the server settings does
  // not alter a world that already stores them.
  for (const GeneratorDefault& d : kGeneratorDefaults)
    gen_settings_[d.key] = settings_.get(d.key).value_or(d.value);
  // The seed comes from the start options, then from the server setting, then from the clocks. A
  // text from which seed_from_text makes no seed counts as not given and falls through to the next
  // source.
  std::optional<uint64_t> seed;
  if (options_.seed) seed = seed_from_text(*options_.seed);
  if (!seed) {
    if (auto s = settings_.get("seed")) seed = seed_from_text(*s);
  }
  world_seed_ =
      seed ? *seed
           : mix64(static_cast<uint64_t>(clock_.wall_clock_seconds()) ^ clock_.monotonic_us());
  // The resulting number is stored, not the text it was made from.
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
  // With no game in the options, whatever game the world names is accepted; a named one must match
  // exactly.
  if (!options_.game.empty() && conf->game != options_.game) {
    open_error_ = "The world " + path.string() + " belongs to the game \"" + conf->game +
                  "\", not \"" + options_.game + "\"";
    return false;
  }
  game_ = conf->game;

  std::error_code ec;
  // A missing generator.conf is not an error: the map stays empty, and generator_setting falls
  // back to the server settings and the defaults.
  if (std::filesystem::exists(path / "generator.conf", ec)) {
    auto gen = read_whole_file(path / "generator.conf", &err);
    if (!gen) {
      open_error_ = "Cannot read " + (path / "generator.conf").string() + ": " + err;
      return false;
    }
    gen_settings_ = Settings::parse_conf(*gen);
  }
  std::optional<uint64_t> seed;
  if (auto it = gen_settings_.find("seed"); it != gen_settings_.end())
    seed = seed_from_text(it->second);
  // The new seed is only marked as changed here. It reaches the disk at the end of load_packages
  // or with the next save_all.
  if (!seed) {
    engine_log(LogLevel::Warning, "the world has no seed; a new one is stored");
    seed = mix64(static_cast<uint64_t>(clock_.wall_clock_seconds()) ^ clock_.monotonic_us());
    gen_settings_["seed"] = std::to_string(*seed);
    gen_settings_changed_ = true;
  }
  world_seed_ = *seed;

  // Without environment.conf the clock keeps its initial state and no rule counts as introduced.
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
  return true;
}

bool Server::write_generator_conf() {
  // The changed flag is cleared only after a successful write, so a failed one is tried again by
  // the next save_all.
  if (!write_file_atomic(options_.world_path / "generator.conf",
                         Settings::write_conf(gen_settings_), &last_write_error_)) {
    engine_log(LogLevel::Error, "cannot write generator.conf: " + last_write_error_);
    return false;
  }
  gen_settings_changed_ = false;
  return true;
}

bool Server::write_environment_conf() {
  Environment env;
  env.game_time = clock_.game_time_precise();
  env.time_of_day = clock_.time_of_day();
  env.day_count = clock_.day_count();
  // create_world calls this from the constructor before rules_ is built; the restored set stands
  // in until then.
  env.introduced = rules_ ? rules_->introduced() : restored_introduced_;
  if (!write_file_atomic(options_.world_path / "environment.conf", write_environment(env),
                         &last_write_error_)) {
    engine_log(LogLevel::Error, "cannot write environment.conf: " + last_write_error_);
    return false;
  }
  return true;
}

// The world's own value wins over the server setting, and that over the built-in default. If
// neither of the first two has "chunksize", the result is "5".
std::optional<std::string> Server::generator_setting(const std::string& key) const {
  if (auto it = gen_settings_.find(key); it != gen_settings_.end()) return it->second;
  if (auto v = settings_.get(key)) return v;
  return generator_default(key);
}

bool Server::set_generator_setting(const std::string& key, const std::string& value) {
  // Accepted only while load_packages is running, its all-loaded hooks included.
  if (!loading_) {
    engine_log(LogLevel::Error, "set_generator_setting(" + key + ") refused: packages have loaded");
    return false;
  }
  // The seed is held both as a number in world_seed_ and as text in the settings, so both are set
  // together. An unusable text changes neither.
  if (key == "seed") {
    auto seed = seed_from_text(value);
    if (!seed) {
      engine_log(LogLevel::Warning, "set_generator_setting: empty seed ignored");
      return false;
    }
    world_seed_ = *seed;
    gen_settings_[key] = std::to_string(*seed);
  } else {
    gen_settings_[key] = value;
  }
  gen_settings_changed_ = true;
  return true;
}

// ---------------------------------------------------------------------------------------
// Packages

void Server::begin_package(const std::string& name) { registry_.set_current_package(name); }

void Server::end_package() {
  // The name has to be taken before the next line clears it.
  loaded_.push_back(registry_.current_package());
  registry_.set_current_package("");
}

// True for every package in the list given to load_packages, even before its turn; package_loaded
// becomes true only once the package's load function has finished without an error.
bool Server::package_present(const std::string& name) const {
  return std::any_of(packages_.begin(), packages_.end(),
                     [&](const PackageSpec& p) { return p.name == name; });
}

bool Server::package_loaded(const std::string& name) const {
  return std::find(loaded_.begin(), loaded_.end(), name) != loaded_.end();
}

std::optional<std::filesystem::path> Server::package_path(const std::string& name) const {
  for (const PackageSpec& p : packages_)
    if (p.name == name) return p.folder;
  return std::nullopt;
}

// Runs each package in the given order, then the all-loaded hooks, and stops at the first failure.
// Only a complete run sets started_, without which step refuses to work.
bool Server::load_packages(const std::vector<PackageSpec>& packages) {
  if (open_failed()) {
    start_error_ = open_error_;
    return false;
  }
  // Loading happens once per server. A failed start cannot be repeated on the same object either.
  if (started_ || loading_ || start_failed()) {
    engine_log(LogLevel::Error, "load_packages: the packages are already loaded");
    return false;
  }
  packages_ = packages;
  std::vector<std::filesystem::path> folders;
  for (const PackageSpec& p : packages_)
    if (!p.folder.empty()) folders.push_back(p.folder);
  // Set before any package runs, so that storage knows the folders while they load. Packages
  // without a folder are left out.
  storage_->set_package_folders(std::move(folders));
  loading_ = true;
  // The registration window stays open through the all-loaded hooks, so they can still register
  // things.
  registry_.open_window(true);
  std::string failure;
  for (const PackageSpec& p : packages_) {
    begin_package(p.name);
    try {
      if (p.load) p.load(*this);
    } catch (const RegistrationError& e) {
      failure = "Package " + p.name + " failed to load: " + e.what();
    } catch (const std::exception& e) {
      // Not a registration error, but it must stop the start just the same.
      failure = "Package " + p.name + " failed to load: " + e.what();
    }
    // Leaving before end_package keeps the failed package out of loaded_.
    if (!failure.empty()) break;
    end_package();
  }
  // After a failure the broken package is still the current one, so the name is cleared here as
  // well.
  registry_.set_current_package("");
  if (failure.empty()) {
    try {
      // The size is read again in each round, so a hook added by an earlier hook is run too.
      for (size_t i = 0; i < hooks_.all_loaded.size(); ++i) hooks_.all_loaded[i]();
    } catch (const std::exception& e) {
      failure = std::string("An all-loaded hook failed: ") + e.what();
    }
  }
  // Closed and reset on the failure path too, since this point is reached either way.
  registry_.open_window(false);
  loading_ = false;
  if (!failure.empty()) {
    start_error_ = failure;
    log_.error(failure);
    return false;
  }
  // A new world passes -1 in place of a game time; an existing one passes the time restored from
  // environment.conf.
  rules_->record_introduced(world_created_ ? -1.0 : clock_.game_time_precise());
  // Follows record_introduced, so that the newly recorded rules are in the file. The result is not
  // needed for the start, as save_all writes the file again.
  write_environment_conf();
  if (gen_settings_changed_) write_generator_conf();
  started_ = true;
  return true;
}

Translator Server::translator(const std::string& domain) {
  // An unknown domain gives an empty folder, and a missing language setting an empty language.
  return Translator(domain, package_path(domain).value_or(std::filesystem::path()),
                    settings_.get("language").value_or(""));
}

// ---------------------------------------------------------------------------------------
// The server loop

std::vector<v3f> Server::player_positions() const {
  return player_positions_ ? player_positions_() : std::vector<v3f>{};
}

bool Server::shutdown_requested() const {
  // The request can come from the server's own flag or from the commands; commands_ is null until
  // the constructor has built it.
  return shutdown_requested_ || (commands_ && commands_->shutdown_requested());
}

bool Server::force_active(v3i p1, v3i p2) { return active_area_->force_active(p1, p2); }
void Server::unforce_active(v3i p1, v3i p2) { active_area_->unforce_active(p1, p2); }

void Server::section_loaded_from_database(Section& section) {
  // Static objects are activated first, then the load-time rules run.
  entities_->section_loaded(section);
  rules_->section_loaded(section.pos, true);
}

// Sections near players and forced ones are loaded (or generated) before the active area
// is computed. Until area loading queues them, this happens at once.
void Server::load_keep_range() {
  auto prepare = [&](v3i s) {
    // Loaded sections, those outside the map limits and those marked unreadable are passed over,
    // so the latter are not tried again every step.
    if (!map_->loaded_section(s) && map_->section_in_limits(s) && !map_->is_unreadable(s))
      map_->prepare_section(s);
  };
  // One section more than the active range. With a range of 3, keep is 4 and each player's box is
  // 9 by 9 by 9, or 729 sections.
  const int keep = active_area_->range() + 1;
  for (const v3i& c : active_area_->player_sections())
    for (int32_t z = c.z - keep; z <= c.z + keep; ++z)
      for (int32_t y = c.y - keep; y <= c.y + keep; ++y)
        for (int32_t x = c.x - keep; x <= c.x + keep; ++x) prepare(v3i{x, y, z});
  for (const v3i& s : active_area_->forced()) prepare(s);
  area_loader_->step();
}

void Server::step(double dtime) {
  if (!started_ || start_failed() || shut_down_) {
    // Logged for the first refused step only, since a host loop would otherwise repeat it many
    // times a second.
    if (!warned_not_running_)
      engine_log(LogLevel::Error, start_failed() ? "step refused: the start failed"
                                  : shut_down_   ? "step refused: the server is shut down"
                                                 : "step refused: the packages are not loaded");
    warned_not_running_ = true;
    return;
  }
  // A NaN or negative time would spoil the clock and every accumulator that adds it up.
  if (!std::isfinite(dtime) || dtime < 0) {
    engine_log(LogLevel::Warning, "step: bad dtime ignored");
    return;
  }
  ++step_count_;
  // The order of the steps matters. The clock goes first because the active area measures inactive
  // time with the advanced clock, and sections are loaded before the active area is updated
  // because it takes in loaded sections only. Entities, timers and rules then work with the
  // updated area.
  clock_.advance(dtime, settings_.get_number("day_length", 1200));  // 1
  load_keep_range();                                                // 2
  active_area_->update(dtime);                                      // 3
  entities_->update_active();
  scheduler_->run_deferred();             // 4
  scheduler_->run_step_callbacks(dtime);  // 5
  players_->step(dtime);                  // 6
  entities_->step(dtime);
  map_->step_timers(dtime, active_area_->section_list());  // 7
  rules_->step(dtime);                                     // 8
  liquids_->step(dtime);                                   // 9
  periodic_save_and_unload(dtime);                         // 10
}

void Server::periodic_save_and_unload(double dtime) {
  double interval = settings_.get_number("map_save_interval", 10);
  // Written as a negation so that NaN also falls back to 10, as zero and negative values do.
  if (!(interval > 0)) interval = 10;
  save_accumulator_ += dtime;
  if (save_accumulator_ >= interval) {
    // Keeps the remainder instead of starting from zero. With an interval of 10, an accumulated 37
    // leads to one save and leaves 7.
    save_accumulator_ = std::fmod(save_accumulator_, interval);
    save_all(false);
  }
  // Forced sections count as used, so they stay loaded.
  const double now = clock_.game_time_precise();
  for (const v3i& s : active_area_->forced())
    if (Section* sec = map_->loaded_section(s)) sec->last_access = now;
  // The same margin as in load_keep_range; a smaller one could drop sections that the next step
  // loads again.
  map_->unload_unused(active_area_->player_sections(), active_area_->range() + 1);
}

bool Server::save_all(bool everything) {
  bool ok = map_->save(everything);
  // The call stands to the left of ok, so a failure does not stop the remaining parts from being
  // saved. The lines below follow the same pattern.
  for (auto& saver : savers_) ok = saver() && ok;
  ok = commands_->save() && ok;
  ok = storage_->save() && ok;
  ok = write_environment_conf() && ok;
  if (gen_settings_changed_) ok = write_generator_conf() && ok;
  if (!ok) engine_log(LogLevel::Error, "saving the world failed");
  return ok;
}

bool Server::save() {
  if (open_failed() || shut_down_) return false;
  return save_all(false);
}

void Server::shutdown() {
  if (shut_down_) return;
  // Set before the hooks run: a hook that calls shutdown returns at once, and one that calls save
  // gets false, while the full save below goes to save_all directly.
  shut_down_ = true;
  // After a failed open or start nothing is written, so the stored world stays as it was; only the
  // deferred calls are dropped.
  if (open_failed() || start_failed()) {
    scheduler_->clear_deferred();
    return;
  }
  for (size_t i = 0; i < hooks_.shutdown.size(); ++i) hooks_.shutdown[i]();
  area_loader_->cancel_all();  // queued area requests get CANCELLED
  // Players leave and entities are deactivated before the save, so that what these steps change is
  // part of it.
  if (leave_all_) leave_all_();
  entities_->deactivate_all();
  save_all(true);
  // Comes last, so deferred calls queued by the hooks or by leaving players are dropped without
  // running.
  scheduler_->clear_deferred();
  engine_log(LogLevel::Action, "world saved, server shut down");
}

}  // namespace engine
