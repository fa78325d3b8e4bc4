// The landscape ores that vary the surface of some biomes, followed by the mesa strata.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/mapgen/mapgen.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/MAPGEN/vkr_biomes/mesa_strata.h"
#include "survival/MAPGEN/vkr_biomes/ore_noise.h"
#include "survival/MAPGEN/vkr_biomes/vkr_biomes.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::OreType;

// One landscape rule; a number left out keeps the generator's own value, a height range
// left out is the whole overworld.
struct LandscapeRow {
  // The rows below name these fields in designated initializers, which C++ requires to follow
  // declaration order, so moving a field here means reordering the rows that set it. The value
  // "air" is a legal ore too: that row hollows its hosts out instead of replacing them with
  // another block.
  const char* ore = nullptr;
  OreType type = OreType::Scatter;
  std::vector<std::string> hosts = {};
  // Empty differs from 0 in these optionals: empty falls back to the default of OreDef, while a
  // written 0 would be passed on.
  std::optional<int> rarity = {}, per_cluster = {}, cluster_size = {};
  std::optional<engine::NoiseSpec> noise = {};
  // A plain number, not an optional, so a row without it hands 0 to the generator and the default
  // of OreDef is not consulted.
  double threshold = 0;
  std::optional<int> column_max = {};
  std::optional<double> column_midpoint = {};
  std::optional<int> thickness = {};
  // Lowest and highest y as one pair, so a row replaces both overworld bounds or neither.
  std::optional<std::pair<int, int>> heights = {};
  std::vector<std::string> biomes = {};
};

// Builds a new table on each call, which lets the caller move strings out of the rows without
// spoiling a later call. The order of the rows is the order of registration.
std::vector<LandscapeRow> landscape_rows() {
  constexpr auto kSheet = OreType::Sheet;
  constexpr auto kBlob = OreType::Blob;
  // Four coarse dirt rows share this host list, and each takes its own copy.
  const std::vector<std::string> dry_grass_dirt = {"vkr_core:dirt_with_dry_grass", "vkr_core:dirt"};
  const std::vector<std::string> clay = {"group:hardened_clay"};
  return {
      {.ore = "vkr_core:coarse_dirt",
       .type = kSheet,
       .hosts = {"vkr_core:podzol", "vkr_core:dirt"},
       .rarity = 1,
       .per_cluster = 12,
       .cluster_size = 10,
       .noise = ore_noise(0, 15, 130, 24, 3, 0.7),
       .threshold = 0.2,
       .biomes = {"MegaTaiga"}},
      {.ore = "vkr_core:coarse_dirt",
       .type = kSheet,
       .hosts = dry_grass_dirt,
       .noise = ore_noise(0, 15, 250, 24, 3, 0.7),
       .threshold = 0,
       .column_max = 1,
       .column_midpoint = 0,
       .biomes = {"MesaPlateauF_grasstop"}},
      {.ore = "vkr_core:coarse_dirt",
       .type = kBlob,
       .hosts = dry_grass_dirt,
       .rarity = 1500,
       .per_cluster = 25,
       .cluster_size = 7,
       .biomes = {"MesaPlateauF_grasstop"}},
      {.ore = "vkr_core:coarse_dirt",
       .type = kSheet,
       .hosts = dry_grass_dirt,
       .noise = ore_noise(1, 15, 250, 24, 3, 0.8),
       .threshold = -2.5,
       .column_max = 1,
       .column_midpoint = 0,
       .biomes = {"MesaPlateauFM_grasstop"}},
      {.ore = "vkr_core:coarse_dirt",
       .type = kBlob,
       .hosts = dry_grass_dirt,
       .rarity = 1800,
       .per_cluster = 65,
       .cluster_size = 15,
       .biomes = {"MesaPlateauFM_grasstop"}},
      // Hollows in the weathered plateau.
      {.ore = "air",
       .type = kBlob,
       .hosts = {"group:hardened_clay", "group:sand", "vkr_core:coarse_dirt"},
       .rarity = 4000,
       .cluster_size = 5,
       .biomes = {"MesaPlateauFM", "MesaPlateauFM_grasstop"}},
      {.ore = "vkr_core:redsandstone",
       .type = kBlob,
       .hosts = {"vkr_colorblocks:hardened_clay_orange"},
       .rarity = 300,
       .cluster_size = 8,
       .biomes = {"MesaPlateauFM_sandlevel"}},
      {.ore = "vkr_core:redsand",
       .type = kSheet,
       .hosts = clay,
       .rarity = 1,
       .per_cluster = 12,
       .cluster_size = 10,
       .noise = ore_noise(0, 15, 130, 95, 3, 0.7),
       .threshold = 0.1,
       .biomes = {"MesaPlateauFM"}},
      {.ore = "vkr_core:redsand",
       .type = kBlob,
       .hosts = clay,
       .rarity = 1500,
       .cluster_size = 4,
       .biomes = {"MesaPlateauFM", "MesaPlateauFM_grasstop", "MesaPlateauFM_sandlevel"}},
      {.ore = "vkr_core:dirt",
       .type = kBlob,
       .hosts = {"vkr_core:gravel"},
       .rarity = 5000,
       .per_cluster = 12,
       .cluster_size = 4,
       .noise = ore_noise(0, 5, 250, 64, 3, 0.6),
       .threshold = 0.2,
       .biomes = {"ExtremeHillsM"}},
      // A ragged border between the stone below and the terracotta of the mesas.
      {.ore = "vkr_core:stone",
       .type = OreType::Stratum,
       .hosts = clay,
       .noise = ore_noise(-6, 2, 25, 0, 1, 0.6),
       .thickness = 8,
       .heights = std::pair{-4, 0},
       .biomes = {"Mesa_sandlevel", "Mesa_ocean", "MesaBryce_sandlevel", "MesaBryce_ocean",
                  "MesaPlateauF_sandlevel", "MesaPlateauF_ocean", "MesaPlateauFM_sandlevel",
                  "MesaPlateauFM_ocean"}},
  };
}

}  // namespace

// Turns each row into an ore definition, filling its gaps from OreDef or from the overworld
// bounds. Those bounds are read from game.vkr_vars, so it must be set before this runs.
void register_biomelike_ores(Game& game) {
  const int bottom = game.vkr_vars->mg_overworld_min;
  const int top = game.vkr_vars->mg_overworld_max;
  engine::Mapgen& mapgen = game.server().mapgen();
  // The loop keeps the returned temporary vector alive until it ends, and the non-const reference
  // allows the moves below.
  for (LandscapeRow& row : landscape_rows()) {
    // Made anew for each row, so the value_or calls below fall back to untouched defaults and not
    // to the numbers of the previous row.
    engine::OreDef def;
    def.type = row.type;
    def.ore = row.ore;
    def.hosts = std::move(row.hosts);
    def.rarity = row.rarity.value_or(def.rarity);
    def.per_cluster = row.per_cluster.value_or(def.per_cluster);
    def.cluster_size = row.cluster_size.value_or(def.cluster_size);
    def.noise = row.noise;
    def.threshold = row.threshold;
    def.column_max = row.column_max;
    // The coarse dirt sheets of the grasstop biomes write a midpoint of 0, which value_or keeps
    // because the optional is filled.
    def.column_midpoint = row.column_midpoint.value_or(def.column_midpoint);
    def.thickness = row.thickness.value_or(def.thickness);
    // The stone stratum gives -4 and 0, so it is limited to y -4 to 0; the other rows get bottom
    // to top.
    def.y_min = row.heights ? row.heights->first : bottom;
    def.y_max = row.heights ? row.heights->second : top;
    def.biomes = std::move(row.biomes);
    mapgen.register_ore(std::move(def));
  }
  register_mesa_strata(game);
}

}  // namespace survival
