// Test fixture of the tutorial game: a fresh world with the game's packages loaded (all
// of them, or the load order up to a named package), players, digs and the clock.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/players/player.h"
#include "engine/testing/fixtures.h"
#include "engine/testing/player_fixtures.h"
#include "tutorial/game.h"

namespace tutorial::testing {

struct TutorialWorldOptions {
  std::string stop_after;  // "" loads every package
  std::map<std::string, std::string> settings;
  std::optional<std::string> seed = "1";
  int64_t random_seed = 1;
  bool single_player = true;
  // The folder of the package folders (the tutorial/ source folder by default).
  std::optional<std::filesystem::path> root;
  // Package name -> a folder used instead of its own (a test's own data files).
  std::map<std::string, std::filesystem::path> folders;
  // The map generator instead of the engine's simple terrain (stone below y 0): the
  // tutorial's empty generator, so that new chunks run the world loader.
  bool generate = false;
  // Test packages loaded after the game's packages (stand-ins of blocks no tutorial
  // package registers, test tools).
  std::vector<engine::PackageSpec> extra;
  // Changes the game's package list before it loads (a package folder of other shipped
  // data, a package under another name).
  std::function<void(std::vector<engine::PackageSpec>&)> edit_packages;
  // The world folder to open instead of a fresh temporary one (kept at the end).
  std::optional<std::filesystem::path> folder;
};

inline TutorialWorldOptions up_to(std::string package) {
  TutorialWorldOptions o;
  o.stop_after = std::move(package);
  return o;
}

class TutorialWorld {
 public:
  explicit TutorialWorld(TutorialWorldOptions options = {});

  Game& game() { return game_; }
  engine::Server& server() { return world_->server(); }
  engine::testing::TestWorld& world() { return *world_; }
  bool ok() const { return world_->ok(); }
  // Joins a player standing at pos (the area around it is loaded and active).
  engine::Player& join(const std::string& name = "singleplayer", engine::v3f pos = {0, 1.5, 0});
  void step_seconds(double s, double dtime = 0.05) { world_->step_seconds(s, dtime); }
  void step(int n = 1, double dtime = 0.05) { world_->step(n, dtime); }
  bool restart() { return world_->restart(); }

  // Sets every cell of the box (any corner order).
  void fill(engine::v3i p1, engine::v3i p2, const std::string& name);

 private:
  Game game_;
  std::unique_ptr<engine::testing::TestWorld> world_;
};

// A tool that digs every dig group of the tutorial at once (a stand-in for the creative
// hand): "test:all_hand".
inline constexpr const char* kAllHand = "test:all_hand";
// Test package "test": the all-digging tool and, for the lava and sapling rules, the
// blocks no tutorial package registers: default:lava_source, default:lava_flowing,
// default:obsidian, default:sapling, and a soil block "test:soil" (group soil 1).
engine::PackageSpec standin_package();

// Puts the stack into the player's wielded slot of the main list.
void wield(engine::Player& p, const engine::ItemStack& stack);
// Turns the player's eye toward a point.
void look_at(engine::Player& p, engine::v3f target);

// Activates the cells from -16 to 15 on every axis, lays a floor of `floor` at y = 0 from
// -8 to 8 and joins the player standing on it at (0, 0.5, 0).
engine::Player& join_on_floor(TutorialWorld& w, const std::string& name = "singleplayer",
                              const std::string& floor = "default:stone");

struct DigOutcome {
  bool started = false;        // the punch started a dig (the block is diggable with the wield)
  double time = 0;             // the dig time the wield gets
  bool refused_early = false;  // finishing 0.1 s before that time was refused (true below 0.1 s)
  bool dug = false;            // finishing at that time succeeded
};
// Points at the block (at `aim` from its centre, for blocks smaller than the cell),
// punches it (starting its dig), and finishes the dig at its time.
DigOutcome dig_as_player(TutorialWorld& w, engine::Player& p, engine::v3i pos,
                         engine::v3f aim = {0, 0, 0});

// The blocks a package registered that the player digs with the wield (a tool name, or ""
// for the hand), each with the dig time the player gets.
std::map<std::string, double> dig_times(TutorialWorld& w, engine::Player& p,
                                        const std::string& package, const std::string& wield);

}  // namespace tutorial::testing
