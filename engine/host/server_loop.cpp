// The server loop: loading the packages, each step, the periodic and final saves, shutdown.
#include "engine/server/server.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <system_error>
#include <unordered_set>

#include "engine/core/hash.h"
#include "engine/core/text.h"
#include "engine/core/world_files.h"
#include "engine/map/map.h"
#include "engine/mapgen/mapgen.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/inventories.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/active_area.h"
#include "engine/server/commands.h"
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

bool Server::load_packages(const std::vector<PackageSpec>& packages) {
  if (open_failed()) {
    start_error_ = open_error_;
    return false;
  }
  if (started_ || loading_ || start_failed()) {
    engine_log(LogLevel::Error, "load_packages: the packages are already loaded");
    return false;
  }
  packages_ = packages;
  std::vector<std::filesystem::path> folders;
  for (const PackageSpec& p : packages_)
    if (!p.folder.empty()) folders.push_back(p.folder);
  storage_->set_package_folders(std::move(folders));
  loading_ = true;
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
    if (!failure.empty()) break;
    end_package();
  }
  registry_.set_current_package("");
  if (failure.empty()) {
    try {
      for (size_t i = 0; i < hooks_.all_loaded.size(); ++i) hooks_.all_loaded[i]();
    } catch (const std::exception& e) {
      failure = std::string("An all-loaded hook failed: ") + e.what();
    }
  }
  registry_.open_window(false);
  loading_ = false;
  // The keys read so far are the ones the packages know (check_setting_names).
  settings_.stop_recording();
  if (!failure.empty()) {
    start_error_ = failure;
    log_.error(failure);
    return false;
  }
  rules_->record_introduced(world_created_ ? -1.0 : clock_.game_time_precise());
  // What the first rule runs would otherwise build in a step.
  rules_->prepare_tables();
  write_environment_conf();
  if (gen_settings_changed_) write_generator_conf();
  started_ = true;
  return true;
}

void Server::section_loaded_from_database(Section& section) {
  // Static objects are activated first, then the load-time rules run.
  entities_->section_loaded(section);
  rules_->section_loaded(section.pos, true);
}

namespace {

// Background generation (new chunks put into the map a few a step) unless a world asks for
// whole keep ranges at once (0).
int64_t chunks_per_step(const Settings& settings) {
  return settings.get_int("mapgen_chunks_per_step", 1);
}

double save_interval(const Settings& settings) {
  const double interval = settings.get_number("map_save_interval", 10);
  return interval > 0 ? interval : 10;
}

// Whether this step's periodic save and unload (10) will start a save, judged at the start
// of the step from the time counted: a background save still writing covers the turn (should
// it finish in this step's poll, the save starts anyway). Only saves at least a second apart
// count, so that chunks wait at most one step in twenty.
bool periodic_save_starts(double accumulated, const Settings& settings, const Map& map) {
  const double interval = save_interval(settings);
  return interval >= 1.0 && accumulated >= interval && !map.background_save_running();
}

// The offsets of a box of sections of radius keep, nearest its centre first (by squared
// distance, then in (z, y, x) order).
const std::vector<v3i>& nearest_first(int keep) {
  static thread_local int cached = -1;
  static thread_local std::vector<v3i> offsets;
  if (cached == keep) return offsets;
  offsets.clear();
  for (int32_t z = -keep; z <= keep; ++z)
    for (int32_t y = -keep; y <= keep; ++y)
      for (int32_t x = -keep; x <= keep; ++x) offsets.push_back({x, y, z});
  std::stable_sort(offsets.begin(), offsets.end(), [](const v3i& a, const v3i& b) {
    return a.x * a.x + a.y * a.y + a.z * a.z < b.x * b.x + b.y * b.y + b.z * b.z;
  });
  cached = keep;
  return offsets;
}

}  // namespace

// Sections near players and forced ones are loaded (or generated) before the active area
// is computed, each player's nearest first. With `mapgen_chunks_per_step` 0 this happens at
// once; otherwise the never-generated ones are queued for the generator, which works them
// on its worker threads while the steps go on, and each step puts at most that many
// finished chunks into the map. The ranges are walked again only when a player entered
// another section, the range or the forced set changed, a section was dropped, or the last
// walk left sections to come (a step in which all were loaded and none changed has nothing
// to load).
void Server::load_keep_range() {
  ActiveArea::KeepInputs inputs{active_area_->player_sections(), active_area_->range() + 1,
                                active_area_->forced_version(), map_->sections_version()};
  std::optional<ActiveArea::KeepInputs>& loaded_for = active_area_->keep_loaded_for();
  // Only the map generator's chunks are made in the background.
  const int64_t per_step = map_->batch_generation() ? chunks_per_step(settings_) : 0;
  if (!(loaded_for && *loaded_for == inputs)) {
    loaded_for.reset();
    // The sections to load or generate, in the order of their first visits; generated
    // together, so that chunks apart from each other are made side by side.
    std::vector<v3i> wanted;
    auto prepare = [&](v3i s) {
      if (!map_->loaded_section(s) && map_->section_in_limits(s) && !map_->is_unreadable(s))
        wanted.push_back(s);
    };
    // The boxes of players in one section are walked once; the order of the first visits
    // (players in join order, each box nearest its centre first) is the order of generation.
    std::unordered_set<v3i> seen;
    std::unordered_set<v3i> centres;
    const int keep = inputs.keep;
    const std::vector<v3i>& offsets = nearest_first(keep);
    for (const v3i& c : inputs.centres) {
      if (!centres.insert(c).second) continue;
      for (const v3i& d : offsets)
        if (seen.insert(c + d).second) prepare(c + d);
    }
    for (const v3i& s : active_area_->forced()) prepare(s);
    // (Background generation makes no step wait for the chunks: nothing to announce.)
    if (generation_notice_ && per_step <= 0 && map_->batch_generation() && !wanted.empty()) {
      std::unordered_set<v3i> chunks;
      for (const v3i& s : wanted)
        if (map_->section_state(s) == SectionState::NeverGenerated)
          chunks.insert(mapgen_->chunk_min(s * 16));
      if (!chunks.empty()) generation_notice_(chunks.size());
    }
    bool complete = true;
    if (per_step > 0) {
      // Stored sections load now; the others wait for the generator.
      std::vector<v3i> fresh;
      for (const v3i& s : wanted) {
        if (map_->load_section(s)) continue;
        if (map_->section_in_limits(s) && !map_->is_unreadable(s) &&
            map_->section_state(s) == SectionState::NeverGenerated)
          fresh.push_back(s);
        complete = false;
      }
      if (!fresh.empty()) mapgen_->queue_sections(fresh);
    } else {
      complete = map_->prepare_sections(wanted);
    }
    if (complete) {
      // Loading changed the map's version; what was loaded is the state the walk saw.
      inputs.sections = map_->sections_version();
      loaded_for = std::move(inputs);
    }
  }
  // (Switched off meanwhile: what is queued still goes in, as fast as it is finished.)
  // The step that starts the periodic save copies what changed since the last copies made
  // ahead: it reads and commits no chunk besides (the chunks wait one step).
  if (mapgen_->queued_chunks() > 0 &&
      !(per_step > 0 && periodic_save_starts(save_accumulator_, settings_, *map_)))
    mapgen_->generate_queued(per_step > 0 ? static_cast<size_t>(per_step) : SIZE_MAX);
  area_loader_->step();
}

void Server::step(double dtime) {
  if (!started_ || start_failed() || shut_down_) {
    if (!warned_not_running_)
      engine_log(LogLevel::Error, start_failed() ? "step refused: the start failed"
                                  : shut_down_   ? "step refused: the server is shut down"
                                                 : "step refused: the packages are not loaded");
    warned_not_running_ = true;
    return;
  }
  if (!std::isfinite(dtime) || dtime < 0) {
    engine_log(LogLevel::Warning, "step: bad dtime ignored");
    return;
  }
  ++step_count_;
  clock_.advance(dtime, settings_.get_number("day_length", 1200));  // 1
  // The periodic save's time, counted here so that the step knows from its start whether it
  // starts a save (10).
  save_accumulator_ += dtime;
  load_keep_range();            // 2
  active_area_->update(dtime);  // 3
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

void Server::periodic_save_and_unload(double) {
  const double interval = save_interval(settings_);
  if (std::optional<bool> map_ok = map_->poll_background_save()) {
    const bool players_ok = background_player_save_ && background_player_save_();
    background_player_save_ = nullptr;
    save_rest(*map_ok, players_ok);
  }
  if (save_accumulator_ >= interval) {
    save_accumulator_ = std::fmod(save_accumulator_, interval);
    // A background save still writing covers this turn: the next one takes what changed.
    if (!map_->background_save_running()) start_periodic_save();
  }
  // Forced sections count as used, so they stay loaded.
  const double now = clock_.game_time_precise();
  for (const v3i& s : active_area_->forced())
    if (Section* sec = map_->loaded_section(s)) sec->last_access = now;
  map_->unload_unused(active_area_->player_sections(), active_area_->range() + 1);
}

// In the background (the setting map_save_in_background) the map's part is written by a
// writer thread and the rest follows in the step that finds it finished; otherwise the whole
// save runs now.
void Server::start_periodic_save() {
  save_failure_.clear();
  if (!settings_.get_bool("map_save_in_background", true) || !map_->start_background_save()) {
    save_all(false);
    return;
  }
  background_player_save_ = players_->save_all_later();
  if (map_->background_save_running()) return;
  // Nothing in the map needed writing.
  const bool players_ok = background_player_save_();
  background_player_save_ = nullptr;
  save_rest(true, players_ok);
}

bool Server::save_all(bool at_shutdown) {
  // A background save still writing is finished first inside the map's save; its players'
  // part is superseded by this save's.
  background_player_save_ = nullptr;
  save_failure_.clear();
  const bool map_ok = at_shutdown ? map_->save_for_shutdown() : map_->save(false);
  const bool players_ok = players_->save_all();
  return save_rest(map_ok, players_ok);
}

void Server::note_save_failure(const std::string& what) {
  save_failure_ += (save_failure_.empty() ? "" : "; ") + what;
}

bool Server::save_rest(bool map_ok, bool players_ok) {
  if (!map_ok) note_save_failure("map.sqlite");
  if (!players_ok) note_save_failure("players.sqlite (the player records)");
  bool ok = map_ok && players_ok;
  // Each part runs even when an earlier one failed: what can be saved is saved.
  auto part = [&](bool part_ok, const std::string& what) {
    if (!part_ok) note_save_failure(what);
    ok = part_ok && ok;
  };
  for (const Saver& saver : savers_)
    part(saver.fn(), saver.what.empty() ? "a part added with add_saver" : saver.what);
  part(commands_->save(), "players.sqlite (the privileges)");
  part(storage_->save(), "storage.sqlite");
  // The world files that the games wrote and that could not be written then.
  for (const std::string& failed : storage_->retry_failed_writes()) part(false, failed);
  if (!write_environment_conf()) part(false, "environment.conf (" + last_write_error_ + ")");
  if (gen_settings_changed_ && !write_generator_conf())
    part(false, "generator.conf (" + last_write_error_ + ")");
  // A completed save counts as a new generation of the world's databases.
  if (ok) ok = record_map_generation();
  if (!ok) {
    engine_log(LogLevel::Error, "saving the world failed");
    engine_log(LogLevel::Error, "not saved: " + save_failure_);
  }
  return ok;
}

bool Server::save() {
  if (open_failed() || shut_down_) return false;
  return save_all(false);
}

bool Server::shutdown() {
  if (shut_down_) return final_save_ok_;
  shut_down_ = true;
  if (open_failed() || start_failed()) {
    scheduler_->clear_deferred();
    return false;
  }
  for (size_t i = 0; i < hooks_.shutdown.size(); ++i) hooks_.shutdown[i]();
  area_loader_->cancel_all();  // queued area requests get CANCELLED
  players_->leave_all();
  entities_->deactivate_all();
  final_save_ok_ = save_all(true);
  scheduler_->clear_deferred();
  engine_log(LogLevel::Action, final_save_ok_ ? "world saved, server shut down"
                                              : "saving the world failed, server shut down");
  return final_save_ok_;
}

}  // namespace engine
