// The armor settings read from `armor.conf` (the package folder's file, then the world
// folder's): timings, multipliers, fire protection with its hot blocks, and death handling.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Logger;
class Server;
}  // namespace engine

namespace survival {

// A hot block: the fire protection a player needs to stand in it unhurt, and the damage
// per second otherwise.
struct FireNode {
  std::string name;
  double protection = 0;
  double damage = 0;
};

struct ArmorConfig {
  double init_delay = 1;            // ARMOR_INIT_DELAY
  double init_times = 1;            // ARMOR_INIT_TIMES (a whole number)
  double update_time = 1;           // ARMOR_UPDATE_TIME
  double level_multiplier = 1;      // ARMOR_LEVEL_MULTIPLIER
  double heal_multiplier = 1;       // ARMOR_HEAL_MULTIPLIER
  double radiation_multiplier = 1;  // ARMOR_RADIATION_MULTIPLIER
  bool fire_protect = false;        // ARMOR_FIRE_PROTECT
  // ARMOR_FIRE_NODES
  std::vector<FireNode> fire_nodes{
      {"vkr_core:lava_source", 5, 8},
      {"vkr_core:lava_flowing", 5, 8},
      {"vkr_torches:torch", 1, 1},
  };
  bool drop = false;       // ARMOR_DROP
  bool destroy = false;    // ARMOR_DESTROY
  double bones_delay = 1;  // ARMOR_BONES_DELAY
};

// Applies the keys of one settings file to the config. The file holds `KEY = value`
// entries separated by commas or semicolons (the hot blocks as a list of
// {"name", protection, damage} rows). A file that cannot be read changes nothing; a key
// with a bad value keeps what it had; both are logged with `where`.
void apply_armor_conf(ArmorConfig& config, std::string_view text, const std::string& where,
                      engine::Logger& log);

// The defaults, then the package folder's `armor.conf`, then the world folder's, so that a
// key in the world folder's file wins. Missing files are skipped, and so is the package
// layer when `package_folder` is empty.
ArmorConfig read_armor_config(engine::Server& server, const std::filesystem::path& package_folder);

}  // namespace survival
