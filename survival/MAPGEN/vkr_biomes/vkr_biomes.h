// The biome package: the overworld biome table, the Nether and End biomes and the ore rules
// bound to biomes and dimensions, registered by generator mode while the packages load.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/custom_field.h"
#include "survival/MAPGEN/vkr_biomes/vkr_biomes_fields.h"
#include "survival/MAPGEN/vkr_mapgen_core/vkr_mapgen_core.h"

namespace survival {

class Game;

// Registers the 139 overworld biome slices, family by family, then the deep-ocean and
// underground slices of every family.
void register_biomes(Game& game);
// Clears every biome, decoration and schematic and registers the single biome "flat".
void register_classic_superflat_biome(Game& game);
// Registers the landscape ores of some biomes, then the mesa strata drawn from the world
// seed (only where the overworld biome table is registered).
void register_biomelike_ores(Game& game);
// Registers emerald and infested stone in the Extreme Hills and extra gold in the mesas
// ("v6": no mesa gold, sparser infested stone, no biome lists).
void register_biome_ores(Game& game, const MapgenMode& mode);

// Registers the biomes "Nether" and "End", each reaching 80 above its dimension's top.
void register_dimension_biomes(Game& game);
// Registers the Nether's ores and lava springs, then the three end-stone strata of the End.
void register_dimension_ores(Game& game, const MapgenMode& mode);

// Registers the overworld decorations (trees, huge mushrooms, boulders, ice spikes and the
// plants; fallen logs when the server setting asks). Stops the start when
// vkr_core:dirt_with_dry_grass is not registered.
void register_decorations(Game& game);
// Registers the End's chorus rule, keeps its decoration id and asks for its notices.
void register_dimension_decorations(Game& game);
// Registers the generation hook that grows every chorus flower the rule placed into a whole
// plant (only when the chorus rule's id was found).
void register_chorus_hook(Game& game);

// The package's state: what the decoration steps read and set while loading.
struct VkrBiomes {
  // The decoration id of the chorus rule, unset until the rule is registered.
  std::optional<uint32_t> deco_id_chorus_plant;
  // The server setting vkr_generate_fallen_logs, read while loading.
  bool generate_fallen_logs = false;
};

// Runs the registration steps of the mode.
void register_for_mode(Game& game, const MapgenMode& mode);

void load_vkr_biomes(Game& game);

}  // namespace survival
