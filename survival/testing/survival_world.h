// Test fixture of the survival game: a fresh world with the game's packages loaded (all
// of them, or the load order up to a named package), players, digs and the clock.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/testing/fixtures.h"
#include "engine/testing/player_fixtures.h"
#include "survival/game.h"

namespace survival::testing {

struct SurvivalWorldOptions {
  std::string stop_after;  // "" loads every package
  // Packages of the game left out (a test package of the same name may stand in for one).
  std::vector<std::string> without;
  std::map<std::string, std::string> settings;
  std::optional<std::string> seed = "1";
  int64_t random_seed = 1;
  bool single_player = true;  // a multi-player server when false
  // Test packages loaded right before the named package of the game (e.g. blocks that
  // the digging-time pass must see: insert_before = "vkr_autogroup").
  std::string insert_before;
  std::vector<engine::PackageSpec> inserted;
  // Test packages that register through the game's interface objects (a signal block
  // through the signal core): loaded at the same place, after `inserted`.
  std::vector<std::pair<std::string, std::function<void(Game&)>>> game_packages;
  // A test package that reaches the game's interface objects, loaded as "test_game" at the
  // place of `inserted` (at the end when no package is named).
  std::function<void(Game&)> game_package;
};

// Options that load the game's packages up to and including the named one.
inline SurvivalWorldOptions up_to(std::string package) {
  SurvivalWorldOptions o;
  o.stop_after = std::move(package);
  return o;
}

class SurvivalWorld {
 public:
  explicit SurvivalWorld(SurvivalWorldOptions options = {});
  explicit SurvivalWorld(std::map<std::string, std::string> settings)
      : SurvivalWorld(with_settings(std::move(settings))) {}

  Game& game() { return game_; }
  engine::Server& server() { return world_->server(); }
  engine::testing::TestWorld& world() { return *world_; }
  bool ok() const { return world_->ok(); }
  // Joins a player standing at pos (the area around it is loaded and active).
  engine::Player& join(const std::string& name = "singleplayer", engine::v3f pos = {0, 1.5, 0});
  void step_seconds(double s, double dtime = 0.05) { world_->step_seconds(s, dtime); }
  bool restart() { return world_->restart(); }

 private:
  static SurvivalWorldOptions with_settings(std::map<std::string, std::string> settings) {
    SurvivalWorldOptions o;
    o.settings = std::move(settings);
    return o;
  }
  Game game_;
  std::unique_ptr<engine::testing::TestWorld> world_;
};

}  // namespace survival::testing
