// The map-generation core package: generator aliases, overworld ore layers and the
// generator switches, registered while the packages load.
#pragma once

#include <string>

namespace survival {

class Game;

// The generator mode this package reads once while loading.
struct MapgenMode {
  std::string mg_name;
  bool superflat_classic = false;  // "flat" together with vkr_superflat_classic "true"
};

MapgenMode read_mapgen_mode(const Game& game);

// Maps every generator role to one of the game's blocks.
void register_generator_aliases(Game& game);
// Registers the overworld ore rules for the mode.
void register_overworld_ores(Game& game, const MapgenMode& mode);
// Writes the generator switches for the mode.
void write_generator_switches(Game& game, const MapgenMode& mode);

void load_vkr_mapgen_core(Game& game);

}  // namespace survival
