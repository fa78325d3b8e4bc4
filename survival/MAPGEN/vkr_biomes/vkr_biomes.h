// The biome package: the overworld biome table, the Nether and End biomes and the ore rules
// bound to biomes and dimensions, registered by generator mode while the packages load.
#pragma once

#include <string>

namespace survival {

class Game;

// The generator mode read once while loading.
struct BiomeMode {
  std::string mg_name;
  bool superflat_classic = false;  // "flat" together with vkr_superflat_classic "true"
};

BiomeMode read_biome_mode(const Game& game);

// Registers the 139 overworld biome slices, family by family, then the deep-ocean and
// underground slices of every family.
void register_biomes(Game& game);
// Clears every biome, decoration and schematic and registers the single biome "flat".
void register_classic_superflat_biome(Game& game);

// Runs the registration steps of the mode.
void register_for_mode(Game& game, const BiomeMode& mode);

void load_vkr_biomes(Game& game);

}  // namespace survival
