// The map-generation core package: generator aliases, overworld biomes, overworld ore
// layers and the generator switches, registered while the packages load.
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
// Registers the 139 overworld biome slices, family by family, then the deep-ocean and
// underground slices of every family.
void register_overworld_biomes(Game& game);
// Clears every biome, decoration and schematic and registers the single biome "flat".
void register_classic_superflat_biome(Game& game);
// The biomes of the mode: none for "singlenode" and "v6", "flat" in the classic superflat
// world, else the overworld table.
void register_biomes_for_mode(Game& game, const MapgenMode& mode);
// Writes the generator switches for the mode.
void write_generator_switches(Game& game, const MapgenMode& mode);

void load_vkr_mapgen_core(Game& game);

}  // namespace survival
