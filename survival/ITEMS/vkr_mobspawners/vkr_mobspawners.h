// Creature spawners: the spawner block that brings creatures of one kind around itself while
// a player is near, the turning doll inside its cage that shows the creature, and the setup
// that map generation and spawn eggs call right after setting a spawner.
#pragma once

#include <set>
#include <string>

#include "engine/core/defs.h"
#include "engine/core/geometry.h"

namespace survival {

class Game;

// The settings of one spawner, kept in its block metadata under the keys "Mob", "MinLight",
// "MaxLight", "MaxMobsInArea", "PlayerDistance" and "YOffset" (a key never written reads
// as "" or 0: a spawner never set up does nothing).
struct SpawnerSettings {
  std::string mob = "zuva_da:pig";
  int min_light = 0;
  int max_light = 15;
  int max_mobs_in_area = 4;  // 0 switches the spawner off
  int player_distance = 15;  // 0: no player is needed
  int y_offset = 0;
};

class VkrMobspawners {
 public:
  static constexpr const char* kSpawner = "vkr_mobspawners:spawner";
  static constexpr const char* kDoll = "vkr_mobspawners:doll";

  explicit VkrMobspawners(Game& game) : game_(game) {}

  // Configures the spawner block the caller has just set at pos: writes the settings into
  // its metadata, makes sure its doll exists and shows the creature, and starts the block
  // timer with 2 s.
  void setup_spawner(engine::v3i pos, const SpawnerSettings& settings = {});

  // The doll of the spawner at pos (null when it has none).
  engine::ObjectRef find_doll(engine::v3i pos) const;
  // Creates the doll of the spawner at pos when its creature is set and it has none.
  void respawn_doll(engine::v3i pos);
  // Gives a doll the looks of the creature kind `mob`; false (and the kind named in the log
  // once) for a name that is no creature kind, which no doll can show.
  bool shape_doll(engine::Object& doll, const std::string& mob);

  // One expiry of the spawner's block timer: the spawn cycle.
  void on_timer(engine::v3i pos);

 private:
  engine::ObjectRef make_doll(engine::v3i pos, const std::string& mob);

  Game& game_;
  std::set<std::string> unknown_logged_;
};

// Creates `game.vkr_mobspawners` and registers the spawner block, its doll and the rule
// that gives loaded spawners their doll back.
void load_vkr_mobspawners(Game& game);

}  // namespace survival
