// Creature spawners: the spawner block, its doll entity that shows the creature, and the
// setup that other packages (map generation, spawn eggs) call right after setting a spawner.
// The spawning itself joins once the creature kinds exist; until then a set-up spawner keeps
// its settings and its started timer.
#pragma once

#include <string>

#include "engine/core/geometry.h"

namespace survival {

class Game;

// The settings of one spawner, kept in its block metadata under the keys "Mob", "MinLight",
// "MaxLight", "MaxMobsInArea", "PlayerDistance" and "YOffset".
struct SpawnerSettings {
  std::string mob = "zuva_da:pig";
  int min_light = 0;
  int max_light = 15;
  int max_mobs_in_area = 4;
  int player_distance = 15;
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

 private:
  Game& game_;
};

// Creates `game.vkr_mobspawners` and registers the spawner block and the doll.
void load_vkr_mobspawners(Game& game);

}  // namespace survival
