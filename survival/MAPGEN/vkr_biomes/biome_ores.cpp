// The ores held to overworld biomes: emerald and infested stone in the Extreme Hills, extra
// gold in the mesas.
#include <string>
#include <vector>

#include "engine/mapgen/mapgen.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/MAPGEN/vkr_biomes/vkr_biomes.h"
#include "survival/game.h"

namespace survival {

namespace {

// Stone is plain stone alone; Stonelike adds diorite, andesite and granite.
enum class Hosts { Stone, Stonelike };
enum class Biomes { ExtremeHills, Mesas };

// One scatter rule in layers counted up from the overworld's bottom, not in y. Both layer ends are
// turned into y when the rule is registered.
struct BiomeOreRow {
  const char* ore;
  Hosts hosts;
  int rarity;
  int rarity_v6;  // 0: the rule does not exist under "v6"
  int per_cluster;
  int cluster_size;
  int layer_min, layer_max;
  Biomes biomes;
};

// Row order is registration order, and the tests find these rules by their place at the end of the
// list. The infested stone's rarity is 17576 (26 cubed), or 21952 (28 cubed) under "v6".
constexpr BiomeOreRow kBiomeOres[] = {
    {.ore = "vkr_core:stone_with_emerald",
     .hosts = Hosts::Stonelike,
     .rarity = 16384,
     .rarity_v6 = 16384,
     .per_cluster = 1,
     .cluster_size = 1,
     .layer_min = 4,
     .layer_max = 32,
     .biomes = Biomes::ExtremeHills},
    {.ore = "vkr_monster_eggs:monster_egg_stone",
     .hosts = Hosts::Stone,
     .rarity = 26 * 26 * 26,
     .rarity_v6 = 28 * 28 * 28,
     .per_cluster = 3,
     .cluster_size = 2,
     .layer_min = 0,
     .layer_max = 61,
     .biomes = Biomes::ExtremeHills},
    {.ore = "vkr_core:stone_with_gold",
     .hosts = Hosts::Stonelike,
     .rarity = 3333,
     .rarity_v6 = 0,
     .per_cluster = 5,
     .cluster_size = 3,
     .layer_min = 32,
     .layer_max = 79,
     .biomes = Biomes::Mesas},
};

std::vector<std::string> host_list(Hosts hosts) {
  if (hosts == Hosts::Stone) return {"vkr_core:stone"};
  return {"vkr_core:stone", "vkr_core:diorite", "vkr_core:andesite", "vkr_core:granite"};
}

// Slices are listed by full name, since a family name does not stand for its slices. One left out,
// such as ExtremeHills+_snowtop, gets none of the ore. A name here must belong to a registered
// biome, or the generator warns about it.
std::vector<std::string> biome_list(Biomes biomes) {
  if (biomes == Biomes::ExtremeHills)
    return {"ExtremeHills",
            "ExtremeHills_beach",
            "ExtremeHills_ocean",
            "ExtremeHills_deep_ocean",
            "ExtremeHills_underground",
            "ExtremeHills+",
            "ExtremeHills+_ocean",
            "ExtremeHills+_deep_ocean",
            "ExtremeHills+_underground",
            "ExtremeHillsM",
            "ExtremeHillsM_ocean",
            "ExtremeHillsM_deep_ocean",
            "ExtremeHillsM_underground"};
  return {"Mesa",          "Mesa_sandlevel",          "Mesa_ocean",
          "MesaBryce",     "MesaBryce_sandlevel",     "MesaBryce_ocean",
          "MesaPlateauF",  "MesaPlateauF_sandlevel",  "MesaPlateauF_ocean",
          "MesaPlateauFM", "MesaPlateauFM_sandlevel", "MesaPlateauFM_ocean"};
}

}  // namespace

// Turns the table into ore rules, choosing rarity and biome list by whether the generator is "v6".
// The bottom is read through vkr_vars, which must be set by then.
void register_biome_ores(Game& game, const MapgenMode& mode) {
  const bool v6 = mode.mg_name == "v6";
  const int bottom = game.vkr_vars->mg_overworld_min;
  // Prefers the worlds package's own conversion and falls back to counting from the bottom when
  // that package is absent or gives no value. With a bottom at -62, layer 4 becomes y -58 and
  // layer 32 becomes y -30.
  auto layer_y = [&](int layer) {
    if (game.vkr_worlds) {
      if (auto y = game.vkr_worlds->layer_to_y(layer)) return static_cast<int>(*y);
    }
    return layer + bottom;
  };
  engine::Mapgen& mapgen = game.server().mapgen();
  for (const BiomeOreRow& row : kBiomeOres) {
    // Skipping here keeps a rarity of 0 from reaching the generator; under "v6" this drops the
    // mesa gold.
    if (v6 && row.rarity_v6 == 0) continue;
    engine::OreDef def;
    def.type = engine::OreType::Scatter;
    def.ore = row.ore;
    def.hosts = host_list(row.hosts);
    def.rarity = v6 ? row.rarity_v6 : row.rarity;
    def.per_cluster = row.per_cluster;
    def.cluster_size = row.cluster_size;
    def.y_min = layer_y(row.layer_min);
    def.y_max = layer_y(row.layer_max);
    // "v6" has no overworld biomes: the rules work wherever their hosts lie, so they carry
    // no list there (a list of biomes that do not exist would only be warned about).
    if (!v6) def.biomes = biome_list(row.biomes);
    mapgen.register_ore(std::move(def));
  }
}

}  // namespace survival
