// The ore rules of the Nether (soul sand, magma, glowstone, gravel, quartz and lava springs)
// and the three end-stone strata that make the End's land.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/mapgen/mapgen.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/MAPGEN/vkr_biomes/ore_noise.h"
#include "survival/MAPGEN/vkr_biomes/vkr_biomes.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::NoiseSpec;
using engine::OreType;

// A height of a Nether rule: a Nether layer, or an offset from the lava sea's top or from
// the Nether's bottom or top.
enum class From { Layer, Lava, Bottom, Top };

struct Height {
  From from;
  int offset;
};

struct Noise {
  double offset, scale, spread;
  int32_t seed;
  int octaves;
  double persistence;
};

constexpr int kNotGiven = 0;

constexpr double kMid = 0.5;  // the generator's default column midpoint

// One rule of the Nether; a row leaves out what most rules share: scattered, in netherrack
// and stone, without noise, threshold or column sizes of its own.
struct NetherOre {
  const char* ore;
  OreType type = OreType::Scatter;
  bool netherrack_only = false;
  int rarity, per_cluster, cluster_size;  // kNotGiven: the generator's default
  Height y_min, y_max;
  std::optional<Noise> noise = std::nullopt;
  double threshold = 0;
  int column_min = kNotGiven, column_max = kNotGiven;  // kNotGiven: the generator's default
  double column_midpoint = kMid;
};

constexpr auto kSheet = OreType::Sheet;
constexpr auto kBlob = OreType::Blob;
constexpr Height kBottom{From::Bottom, 0};
constexpr Height kTop{From::Top, 0};
constexpr Height layer(int n) { return {From::Layer, n}; }
constexpr Height lava(int n) { return {From::Lava, n}; }
// The Nether's rules in registration order.
constexpr NetherOre kNetherOres[] = {
    {.ore = "vkr_nether:soul_sand",
     .type = kSheet,
     .rarity = 13 * 13 * 13,
     .per_cluster = kNotGiven,
     .cluster_size = 5,
     .y_min = kBottom,
     .y_max = layer(64),
     .noise = Noise{0.5, 0.1, 5, 2316, 1, 0}},
    {.ore = "vkr_nether:magma",
     .type = kBlob,
     .rarity = 8 * 8 * 8,
     .per_cluster = 45,
     .cluster_size = 6,
     .y_min = layer(23),
     .y_max = layer(37)},
    {.ore = "vkr_nether:magma",
     .type = kBlob,
     .netherrack_only = true,
     .rarity = 10 * 10 * 10,
     .per_cluster = 65,
     .cluster_size = 8,
     .y_min = layer(23),
     .y_max = layer(37)},
    {.ore = "vkr_nether:glowstone",
     .type = kBlob,
     .rarity = 26 * 26 * 26,
     .per_cluster = kNotGiven,
     .cluster_size = 5,
     .y_min = lava(10),
     .y_max = kTop,
     .noise = Noise{0.5, 0.1, 5, 17676, 1, 0}},
    {.ore = "vkr_core:gravel",
     .type = kSheet,
     .rarity = kNotGiven,
     .per_cluster = kNotGiven,
     .cluster_size = kNotGiven,
     .y_min = layer(63),
     .y_max = layer(67),
     .noise = Noise{0, 0.5, 20, 766, 3, 0.6},
     .threshold = 0.2,
     .column_min = 1,
     .column_max = 1,
     .column_midpoint = 0},
    {.ore = "vkr_nether:quartz_ore",
     .rarity = 850,
     .per_cluster = 4,
     .cluster_size = 3,
     .y_min = kBottom,
     .y_max = kTop},
    {.ore = "vkr_nether:quartz_ore",
     .rarity = 1650,
     .per_cluster = 8,
     .cluster_size = 4,
     .y_min = kBottom,
     .y_max = kTop},
    // Lava springs: the lower in the Nether, the denser.
    {.ore = "vkr_nether:nether_lava_source",
     .rarity = 500,
     .per_cluster = 1,
     .cluster_size = 1,
     .y_min = kBottom,
     .y_max = lava(1)},
    {.ore = "vkr_nether:nether_lava_source",
     .rarity = 1000,
     .per_cluster = 1,
     .cluster_size = 1,
     .y_min = lava(2),
     .y_max = lava(12)},
    {.ore = "vkr_nether:nether_lava_source",
     .rarity = 2000,
     .per_cluster = 1,
     .cluster_size = 1,
     .y_min = lava(13),
     .y_max = lava(48)},
    {.ore = "vkr_nether:nether_lava_source",
     .rarity = 3500,
     .per_cluster = 1,
     .cluster_size = 1,
     .y_min = lava(49),
     .y_max = kTop},
};

// One end-stone stratum: its middle-height and thickness noises. The middle-height offset
// counts from the End's bottom; the seeds are added to the world seed.
struct EndStratum {
  Noise middle;
  Noise thickness;
};

constexpr EndStratum kEndStrata[] = {
    {{70, -1, 126, 9999, 3, 0.5}, {-2, 10, 126, 9999, 3, 0.5}},
    {{72, -3, 84, 999, 4, 0.8}, {-4, 10, 84, 999, 4, 0.8}},
    {{70, -2, 84, 99, 4, 0.85}, {-3, 5, 63, 50, 4, 0.85}},
};

constexpr int kEndLandMin = 64, kEndLandMax = 80;  // above the End's bottom

NoiseSpec spec(const Noise& n, double offset, int32_t seed) {
  return ore_noise(offset, n.scale, n.spread, seed, n.octaves, n.persistence);
}

// The world seed read as a number (the 64-bit seed taken as two's complement) plus an
// amount, as a noise seed (its low 32 bits).
int32_t world_seed_plus(uint64_t world_seed, int32_t amount) {
  const uint64_t sum = world_seed + static_cast<uint64_t>(static_cast<int64_t>(amount));
  return static_cast<int32_t>(static_cast<uint32_t>(sum));
}

void register_nether_ores(Game& game) {
  const VkrVars& vars = *game.vkr_vars;
  auto y_of = [&](Height h) {
    switch (h.from) {
      case From::Layer:
        if (game.vkr_worlds) {
          if (auto y = game.vkr_worlds->layer_to_y(h.offset, "nether")) return static_cast<int>(*y);
        }
        return vars.mg_nether_min + h.offset;
      case From::Lava: return vars.mg_lava_nether_max + h.offset;
      case From::Bottom: return vars.mg_nether_min + h.offset;
      case From::Top: return vars.mg_nether_max + h.offset;
    }
    return vars.mg_nether_min;
  };
  engine::Mapgen& mapgen = game.server().mapgen();
  for (const NetherOre& row : kNetherOres) {
    engine::OreDef def;
    def.type = row.type;
    def.ore = row.ore;
    def.hosts = {"vkr_nether:netherrack"};
    if (!row.netherrack_only) def.hosts.push_back("vkr_core:stone");
    if (row.rarity != kNotGiven) def.rarity = row.rarity;
    if (row.per_cluster != kNotGiven) def.per_cluster = row.per_cluster;
    if (row.cluster_size != kNotGiven) def.cluster_size = row.cluster_size;
    def.y_min = y_of(row.y_min);
    def.y_max = y_of(row.y_max);
    if (row.noise) def.noise = spec(*row.noise, row.noise->offset, row.noise->seed);
    def.threshold = row.threshold;
    if (row.column_min != kNotGiven) def.column_min = row.column_min;
    if (row.column_max != kNotGiven) def.column_max = row.column_max;
    def.column_midpoint = row.column_midpoint;
    mapgen.register_ore(std::move(def));
  }
}

void register_end_strata(Game& game, const MapgenMode& mode) {
  const int bottom = game.vkr_vars->mg_end_min;
  const uint64_t seed = game.server().world_seed();
  engine::Mapgen& mapgen = game.server().mapgen();
  for (const EndStratum& row : kEndStrata) {
    engine::OreDef def;
    def.type = OreType::Stratum;
    def.ore = "vkr_end:end_stone";
    def.hosts = {"air"};
    // Under "v6" the End's rock is the generator's stone (the core pass clears what is left).
    if (mode.mg_name == "v6") def.hosts.push_back("vkr_core:stone");
    def.rarity = 1;
    def.y_min = bottom + kEndLandMin;
    def.y_max = bottom + kEndLandMax;
    def.noise =
        spec(row.middle, bottom + row.middle.offset, world_seed_plus(seed, row.middle.seed));
    def.thickness_noise =
        spec(row.thickness, row.thickness.offset, world_seed_plus(seed, row.thickness.seed));
    mapgen.register_ore(std::move(def));
  }
}

}  // namespace

void register_dimension_ores(Game& game, const MapgenMode& mode) {
  register_nether_ores(game);
  register_end_strata(game, mode);
}

}  // namespace survival
