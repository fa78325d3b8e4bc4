#include "survival/MAPGEN/vkr_biomes/vkr_biomes.h"

#include <memory>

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
    register_decorations(game);
  } else {
    register_biome_ores(game, mode);
  }
  // The dimension steps come last in every mode.
  register_dimension_biomes(game);
  register_dimension_ores(game, mode);
  register_dimension_decorations(game);
  register_chorus_hook(game);
}

void load_vkr_biomes(Game& game) {
  game.vkr_biomes = std::make_unique<VkrBiomes>();
  game.vkr_biomes->generate_fallen_logs =
      game.server().settings().get_bool("vkr_generate_fallen_logs", false);
  register_for_mode(game, read_mapgen_mode(game));
}

}  // namespace survival
