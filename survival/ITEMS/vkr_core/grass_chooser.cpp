// The grass chooser: dry grass where the biome at a position is of type "hot", green grass
// everywhere else (also where the generator has no biomes or the biome is not registered).
#include "engine/mapgen/mapgen.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_core/ground_cover.h"
#include "survival/MAPGEN/vkr_biomes/vkr_biomes_fields.h"
#include "survival/game.h"

namespace survival {

namespace {

bool hot_biome_at(engine::Mapgen& mapgen, engine::v3i pos) {
  const std::optional<engine::BiomeData> data = mapgen.biome_data(pos);
  if (!data || data->id == engine::kDefaultBiome) return false;
  const std::vector<engine::BiomeDef>& biomes = mapgen.registered_biomes();
  if (data->id > biomes.size()) return false;
  const engine::Value& type = vkr_biomes::kBiomeType.value(biomes[data->id - 1]);
  return type.is_string() && type.as_string() == "hot";
}

}  // namespace

engine::Node get_grass_block_type(Game& game, engine::v3i pos) {
  if (hot_biome_at(game.server().mapgen(), pos))
    return engine::Node{"vkr_core:dirt_with_dry_grass", 0, 0};
  return engine::Node{"vkr_core:dirt_with_grass", 0, 0};
}

}  // namespace survival
