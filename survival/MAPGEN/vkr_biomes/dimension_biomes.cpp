// The biomes of the Nether and the End: one biome each, reaching 80 above the top of its
// dimension. Neither names a top block; the Nether's rock is netherrack without water, the
// End's terrain is all air (its land comes from the end-stone strata).
#include <string>

#include "engine/mapgen/mapgen.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/MAPGEN/vkr_biomes/vkr_biomes.h"
#include "survival/game.h"

namespace survival {

namespace {

struct DimensionBiome {
  const char* name;
  const char* rock;  // filler and stone
  int VkrVars::*bottom;
  int VkrVars::*top;
  double heat, humidity;
  const char* type;
};

constexpr int kAboveTop = 80;

constexpr DimensionBiome kDimensionBiomes[] = {
    {.name = "Nether",
     .rock = "vkr_nether:netherrack",
     .bottom = &VkrVars::mg_nether_min,
     .top = &VkrVars::mg_nether_max,
     .heat = 100,
     .humidity = 0,
     .type = "hot"},
    {.name = "End",
     .rock = "air",
     .bottom = &VkrVars::mg_end_min,
     .top = &VkrVars::mg_end_max,
     .heat = 50,
     .humidity = 50,
     .type = "medium"},
};

}  // namespace

void register_dimension_biomes(Game& game) {
  const VkrVars& vars = *game.vkr_vars;
  engine::Mapgen& mapgen = game.server().mapgen();
  for (const DimensionBiome& row : kDimensionBiomes) {
    engine::BiomeDef def;
    def.name = row.name;
    def.filler = row.rock;
    def.stone = row.rock;
    def.water = "air";
    def.river_water = "air";
    def.y_min = vars.*row.bottom;
    def.y_max = vars.*row.top + kAboveTop;
    def.heat_point = row.heat;
    def.humidity_point = row.humidity;
    vkr_biomes::kBiomeType.set(def, row.type);
    mapgen.register_biome(std::move(def));
  }
}

}  // namespace survival
