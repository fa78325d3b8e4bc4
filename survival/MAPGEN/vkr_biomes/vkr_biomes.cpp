#include "survival/MAPGEN/vkr_biomes/vkr_biomes.h"

#include "survival/MAPGEN/vkr_mapgen_core/vkr_mapgen_core.h"
#include "survival/game.h"

namespace survival {

void register_for_mode(Game& game, const MapgenMode& mode) {
  // The empty generator gets nothing: no biome, ore, decoration or hook.
  if (mode.mg_name == "singlenode") return;
  if (mode.superflat_classic) {
    register_classic_superflat_biome(game);
  } else if (mode.mg_name != "v6") {
    register_biomes(game);
    register_biomelike_ores(game);
    register_biome_ores(game, mode);
  } else {
    register_biome_ores(game, mode);
  }
  // The dimension steps come last in every mode.
  register_dimension_biomes(game);
  register_dimension_ores(game, mode);
}

void load_vkr_biomes(Game& game) { register_for_mode(game, read_mapgen_mode(game)); }

}  // namespace survival
