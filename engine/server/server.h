// One world and everything of it: registries, map, objects, players, scheduler, settings,
// storage, random generators and clocks. Many servers may live in one process.
// Part of the engine's surface for games.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/defs.h"
#include "engine/core/hooks.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/settings.h"
#include "engine/core/world_files.h"

namespace engine {

class Server;
class Map;
struct Section;
class Storage;
class Scheduler;
class Rules;
class Commands;
class Players;
class Interact;
class Inventories;
class Crafting;
class Screens;
class Entities;
class Light;
class Liquids;
class Support;
class Queries;
class Schematics;
class AreaLoader;
class Mapgen;
class Translator;
class ActiveArea;
class PlayersDatabase;

// One package of a game: its name, its folder and the function that registers its content.
struct PackageSpec {
  std::string name;
  std::filesystem::path folder;
  std::function<void(Server&)> load;
};

struct ServerOptions {
  std::filesystem::path world_path;  // created when missing
  // Stored in world.conf at creation; an existing world of another game is refused.
  // Empty: the world's game ("survival" for a new world).
  std::string game = "survival";
  std::map<std::string, std::string> settings;  // server settings (quarry.conf, --set, tests)
  std::optional<std::string> seed;              // used only when the world is created
  bool single_player = true;
  bool quiet = false;  // no log lines on standard error (tests)
};

class Server {
 public:
  explicit Server(ServerOptions options);
  ~Server();  // shuts down when still running
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Opening the world failed (unreadable folder or files, a game that differs): see open_error().
  bool open_failed() const { return !open_error_.empty(); }
  const std::string& open_error() const { return open_error_; }

  // Loads the game's packages in order, then runs the all-loaded hooks and closes the
  // registration window. A RegistrationError stops the start (start_failed()).
  bool load_packages(const std::vector<PackageSpec>& packages);
  bool start_failed() const { return !start_error_.empty(); }
  const std::string& start_error() const { return start_error_; }
  bool started() const { return started_; }
  // The package list of the game (present from the start of loading), and the loaded ones.
  bool package_present(const std::string& name) const;
  bool package_loaded(const std::string& name) const;
  std::optional<std::filesystem::path> package_path(const std::string& name) const;
  const std::string& current_package() const { return registry_.current_package(); }
  // For a game that drives loading itself: load_packages calls these around each load.
  void begin_package(const std::string& name);
  void end_package();

  // The main loop: one server step of dtime seconds.
  void step(double dtime);
  // Shutdown hooks, every player leaves, final save. Also run by the destructor. False when
  // the final save failed (or the server never ran): the log says "saving the world failed".
  bool shutdown();
  bool is_shut_down() const { return shut_down_; }
  // Test seam: ends the server as a killed process would (no hooks, no final save).
  void abandon() { shut_down_ = true; }
  // Periodic save now (tests; the console's "save").
  bool save();
  // What the last save could not write, one "file (reason)" after another; "" when it
  // wrote everything.
  const std::string& save_failure() const { return save_failure_; }
  // Asks the loop that drives the server (the app) to stop after the current step.
  void request_shutdown() { shutdown_requested_ = true; }
  // Also set by the shutdown chat command.
  bool shutdown_requested() const;
  // The number of steps run so far.
  uint64_t step_count() const { return step_count_; }

  // Savers run by every save after the map and the players, in registration order (the
  // objects); false marks the save failed, and `what` (a file name) says what was not saved.
  void add_saver(std::function<bool()> fn, std::string what = "") {
    savers_.push_back({std::move(fn), std::move(what)});
  }
  // Forces the sections covering the cell box active: each step loads (or generates)
  // them and keeps them in the active area until unforce_active.
  bool force_active(v3i p1, v3i p2);
  void unforce_active(v3i p1, v3i p2);

  // Components.
  Logger& log() { return log_; }
  Settings& settings() { return settings_; }
  Registry& registry() { return registry_; }
  Clock& clock() { return clock_; }
  Hooks& hooks() { return hooks_; }
  Pcg32& random() { return random_; }
  Pcg32& rule_random() { return rule_random_; }
  Map& map() { return *map_; }
  Storage& storage() { return *storage_; }
  Scheduler& scheduler() { return *scheduler_; }
  Rules& rules() { return *rules_; }
  // players.sqlite: the privileges and the player records.
  PlayersDatabase& players_database() { return *players_database_; }
  Commands& commands() { return *commands_; }
  Players& players() { return *players_; }
  Interact& interact() { return *interact_; }
  Inventories& inventories() { return *inventories_; }
  Crafting& crafting() { return *crafting_; }
  Screens& screens() { return *screens_; }
  Entities& entities() { return *entities_; }
  Light& light() { return *light_; }
  Liquids& liquids() { return *liquids_; }
  Support& support() { return *support_; }
  Queries& queries() { return *queries_; }
  Schematics& schematics() { return *schematics_; }
  AreaLoader& area_loader() { return *area_loader_; }
  Mapgen& mapgen() { return *mapgen_; }
  ActiveArea& active_area() { return *active_area_; }

  // Common shortcuts.
  const std::filesystem::path& world_path() const { return options_.world_path; }
  const std::string& game_name() const { return game_; }
  bool is_single_player() const { return options_.single_player; }
  uint64_t world_seed() const { return world_seed_; }
  // The world's generator setting, else the server setting, else the platform default.
  std::optional<std::string> generator_setting(const std::string& key) const;
  // Accepted only while packages load.
  bool set_generator_setting(const std::string& key, const std::string& value);
  const std::map<std::string, std::string>& generator_settings() const { return gen_settings_; }
  // True when this run created the world (a seed given now was used).
  bool world_created() const { return world_created_; }
  // What is wrong with the server settings the server was given, once its packages have
  // loaded (so that every key they read is known): a key that is no platform key, no
  // generator setting and read by no package (`unknown` true), and a key that the code reads
  // only as a boolean or only as a number whose value is none.
  struct SettingProblem {
    std::string key;
    std::string text;
    bool unknown = false;
  };
  std::vector<SettingProblem> check_setting_names() const;
  // Called when a step is about to generate map chunks for the ranges kept around the
  // players and forced areas at once (mapgen_chunks_per_step 0), with their number, so that
  // long work can be announced; background generation keeps no step waiting and calls it
  // never.
  void set_generation_notice(std::function<void(size_t chunks)> fn) {
    generation_notice_ = std::move(fn);
  }
  bool creative_mode() const { return settings_.get_bool("creative_mode", false); }
  bool damage_enabled() const { return settings_.get_bool("enable_damage", true); }
  // How the world's files are written: synced to the disk unless `sqlite_synchronous` is
  // "off" (which gives up safety against a crash of the machine for speed, test worlds).
  FileSync file_sync() const;
  // The translator of a domain (the package folder's catalogues in the server's language).
  Translator translator(const std::string& domain);
  // Logs "[engine] text" at the level.
  void engine_log(LogLevel level, const std::string& text);
  // The next object id (ascending from 1, never reused within a run).
  uint32_t next_object_id() { return next_object_id_++; }
  // Objects attached to a parent now (at least: one that went while attached still counts),
  // so that the step can tell when no object follows a parent.
  int64_t attached_objects() const { return attached_objects_; }
  void count_attachments(int64_t change) { attached_objects_ += change; }

 private:
  void open_world();
  bool create_world();
  bool read_world();
  bool write_generator_conf();
  bool write_environment_conf();
  void section_loaded_from_database(Section& section);
  void load_keep_range();
  void periodic_save_and_unload(double dtime);
  bool save_all(bool at_shutdown);
  // Everything but the map and the players, then the save generation; the outcomes of the
  // map's and the players' parts come in.
  bool save_rest(bool map_ok, bool players_ok);
  void start_periodic_save();
  bool read_recorded_generation();
  // Looks at the world's databases before anything opens them for use: each one readable,
  // with its tables, intact where it is small, not older than the recorded save
  // generation, and taking a write; a refusal leaves the files as they were.
  void check_databases();
  void check_map_generation();
  // Notes a part of the save that failed, for save_failure().
  void note_save_failure(const std::string& what);
  bool record_map_generation();

  ServerOptions options_;
  Logger log_;
  Settings settings_;
  Registry registry_;
  Clock clock_;
  Hooks hooks_;
  Pcg32 random_;
  Pcg32 rule_random_;
  std::string game_;
  uint64_t world_seed_ = 0;
  std::map<std::string, std::string> gen_settings_;
  std::vector<PackageSpec> packages_;
  std::vector<std::string> loaded_;
  std::string open_error_, start_error_;
  bool loading_ = false, started_ = false, shut_down_ = false, shutdown_requested_ = false;
  bool gen_settings_changed_ = false;
  bool world_created_ = false;  // by this run
  bool warned_not_running_ = false;
  bool final_save_ok_ = false;
  uint64_t step_count_ = 0;
  struct Saver {
    std::function<bool()> fn;
    std::string what;
  };
  std::vector<Saver> savers_;
  std::map<std::string, double> restored_introduced_;  // from environment.conf
  std::string last_write_error_;
  std::string save_failure_;
  uint32_t next_object_id_ = 1;
  int64_t attached_objects_ = 0;
  double save_accumulator_ = 0;
  std::function<void(size_t chunks)> generation_notice_;
  // The players' part of a background save, written once the map's part is stored.
  std::function<bool()> background_player_save_;
  // The save generation of map.generation (-1: none recorded yet, a world made before it).
  int64_t recorded_generation_ = -1;
  int64_t map_generation_ = 0;  // the one in the map database

  std::unique_ptr<Storage> storage_;
  std::unique_ptr<Map> map_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<Rules> rules_;
  std::unique_ptr<PlayersDatabase> players_database_;
  std::unique_ptr<Commands> commands_;
  std::unique_ptr<Players> players_;
  std::unique_ptr<Interact> interact_;
  std::unique_ptr<Inventories> inventories_;
  std::unique_ptr<Crafting> crafting_;
  std::unique_ptr<Screens> screens_;
  std::unique_ptr<Entities> entities_;
  std::unique_ptr<Light> light_;
  std::unique_ptr<Liquids> liquids_;
  std::unique_ptr<Support> support_;
  std::unique_ptr<Queries> queries_;
  std::unique_ptr<Schematics> schematics_;
  std::unique_ptr<AreaLoader> area_loader_;
  std::unique_ptr<Mapgen> mapgen_;
  std::unique_ptr<ActiveArea> active_area_;
};

}  // namespace engine
