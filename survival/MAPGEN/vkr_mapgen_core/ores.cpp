/*
 * Turns a constant table of ore rules into registrations with the map generator. For one generator
 * mode, the loop at the end goes through the table in order, drops the rows whose condition does
 * not hold, expands the host choice into block names and converts layers into world heights.
 * Layers count up from the overworld bottom, so the same table serves a normal world and a classic
 * superflat one, whose bottoms differ. The world variables must be set before registration runs,
 * while the world layout may still be absent.
 */
#include <string>
#include <vector>

#include "engine/mapgen/mapgen.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/MAPGEN/vkr_mapgen_core/vkr_mapgen_core.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::OreType;

// Which blocks a rule may replace. Stone means plain stone alone, so a pocket of one stone variant
// does not replace another variant; Stonelike adds diorite, andesite and granite, which lets ores
// sit inside those pockets too. A new value also needs a branch in host_list, where an unknown one
// would be treated as Stonelike.
enum class Hosts { Stone, Stonelike, StonelikeAndDirt };
// Which worlds get a rule, decided in applies from the generator mode.
enum class When { Always, V6Only, NotClassicSuperflat };

// A marker, not a real layer: it has meaning only in layer_max, where registration swaps it for
// the overworld top. In layer_min it would be converted like any number and land one below the
// bottom.
constexpr int kTop = -1;  // highest layer: the top of the overworld

// One ore rule; a row leaves out what most rules share: scattered in the stone-like blocks,
// from the lowest layer, in every world.
struct OreRow {
  // A plain C string keeps the row a literal type, so the whole table can be constexpr.
  const char* ore;
  OreType type = OreType::Scatter;
  Hosts hosts = Hosts::Stonelike;
  // This field, the two after it and layer_max have no default, so a row that leaves one out gets
  // 0 without an error. Designated initialisers must also follow the order of declaration, so
  // moving a field here means reordering the rows.
  int rarity;
  int per_cluster;
  int cluster_size;
  // Layers are inclusive at both ends in this table: one coal band ends at 50 and the next starts
  // at 51.
  int layer_min = 0;
  int layer_max;
  When when = When::Always;
};

// Rarities written as the volume of a cube: 3375, 1000 and 2744. The pocket rows use these, while
// the ore and spring rows give plain numbers or products such as 525 * 3 = 1575.
constexpr int kCube15 = 15 * 15 * 15, kCube10 = 10 * 10 * 10, kCube14 = 14 * 14 * 14;
constexpr auto kBlob = OreType::Blob;
// Carried by the six spring rows, one of water and five of lava. Leaving them out takes a flat
// world from 47 rules to 41 when it is classic superflat.
constexpr auto kNotFlat = When::NotClassicSuperflat;

// The overworld ore rules in registration order: stone-variant, dirt and gravel pockets,
// then the ores (a common band from the bottom and thinner bands above), then the springs.
constexpr OreRow kOres[] = {
    {.ore = "vkr_core:diorite",
     .type = kBlob,
     .hosts = Hosts::Stone,
     .rarity = kCube15,
     .per_cluster = 33,
     .cluster_size = 5,
     .layer_max = kTop},
    {.ore = "vkr_core:diorite",
     .type = kBlob,
     .hosts = Hosts::Stone,
     .rarity = kCube10,
     .per_cluster = 58,
     .cluster_size = 7,
     .layer_max = kTop},
    {.ore = "vkr_core:andesite",
     .type = kBlob,
     .hosts = Hosts::Stone,
     .rarity = kCube15,
     .per_cluster = 33,
     .cluster_size = 5,
     .layer_max = kTop},
    {.ore = "vkr_core:andesite",
     .type = kBlob,
     .hosts = Hosts::Stone,
     .rarity = kCube10,
     .per_cluster = 58,
     .cluster_size = 7,
     .layer_max = kTop},
    {.ore = "vkr_core:granite",
     .type = kBlob,
     .hosts = Hosts::Stone,
     .rarity = kCube15,
     .per_cluster = 33,
     .cluster_size = 5,
     .layer_max = kTop},
    {.ore = "vkr_core:granite",
     .type = kBlob,
     .hosts = Hosts::Stone,
     .rarity = kCube10,
     .per_cluster = 58,
     .cluster_size = 7,
     .layer_max = kTop},
    {.ore = "vkr_core:dirt",
     .type = kBlob,
     .rarity = kCube15,
     .per_cluster = 33,
     .cluster_size = 4,
     .layer_max = kTop},
    {.ore = "vkr_core:gravel",
     .type = kBlob,
     .rarity = kCube14,
     .per_cluster = 33,
     .cluster_size = 5,
     .layer_max = 111},
    {.ore = "vkr_core:stone_with_coal",
     .rarity = 525 * 3,
     .per_cluster = 5,
     .cluster_size = 3,
     .layer_max = 50},
    {.ore = "vkr_core:stone_with_coal",
     .rarity = 510 * 3,
     .per_cluster = 8,
     .cluster_size = 3,
     .layer_max = 50},
    {.ore = "vkr_core:stone_with_coal",
     .rarity = 500 * 3,
     .per_cluster = 12,
     .cluster_size = 3,
     .layer_max = 50},
    {.ore = "vkr_core:stone_with_coal",
     .rarity = 550 * 3,
     .per_cluster = 4,
     .cluster_size = 2,
     .layer_min = 51,
     .layer_max = 80},
    {.ore = "vkr_core:stone_with_coal",
     .rarity = 525 * 3,
     .per_cluster = 6,
     .cluster_size = 3,
     .layer_min = 51,
     .layer_max = 80},
    {.ore = "vkr_core:stone_with_coal",
     .rarity = 500 * 3,
     .per_cluster = 8,
     .cluster_size = 3,
     .layer_min = 51,
     .layer_max = 80},
    {.ore = "vkr_core:stone_with_coal",
     .rarity = 600 * 3,
     .per_cluster = 3,
     .cluster_size = 2,
     .layer_min = 81,
     .layer_max = 128},
    {.ore = "vkr_core:stone_with_coal",
     .rarity = 550 * 3,
     .per_cluster = 4,
     .cluster_size = 3,
     .layer_min = 81,
     .layer_max = 128},
    {.ore = "vkr_core:stone_with_coal",
     .rarity = 500 * 3,
     .per_cluster = 5,
     .cluster_size = 3,
     .layer_min = 81,
     .layer_max = 128},
    {.ore = "vkr_core:stone_with_iron",
     .rarity = 830,
     .per_cluster = 5,
     .cluster_size = 3,
     .layer_max = 39},
    {.ore = "vkr_core:stone_with_iron",
     .rarity = 1660,
     .per_cluster = 4,
     .cluster_size = 2,
     .layer_min = 40,
     .layer_max = 63},
    {.ore = "vkr_core:stone_with_gold",
     .rarity = 4775,
     .per_cluster = 5,
     .cluster_size = 3,
     .layer_max = 30},
    {.ore = "vkr_core:stone_with_gold",
     .rarity = 6560,
     .per_cluster = 7,
     .cluster_size = 3,
     .layer_max = 30},
    {.ore = "vkr_core:stone_with_gold",
     .rarity = 13000,
     .per_cluster = 4,
     .cluster_size = 2,
     .layer_min = 31,
     .layer_max = 33},
    {.ore = "vkr_core:stone_with_diamond",
     .rarity = 10000,
     .per_cluster = 4,
     .cluster_size = 3,
     .layer_max = 12},
    {.ore = "vkr_core:stone_with_diamond",
     .rarity = 5000,
     .per_cluster = 2,
     .cluster_size = 2,
     .layer_max = 12},
    {.ore = "vkr_core:stone_with_diamond",
     .rarity = 10000,
     .per_cluster = 8,
     .cluster_size = 3,
     .layer_max = 12},
    {.ore = "vkr_core:stone_with_diamond",
     .rarity = 20000,
     .per_cluster = 1,
     .cluster_size = 1,
     .layer_min = 13,
     .layer_max = 15},
    {.ore = "vkr_core:stone_with_diamond",
     .rarity = 20000,
     .per_cluster = 2,
     .cluster_size = 2,
     .layer_min = 13,
     .layer_max = 15},
    {.ore = "vkr_core:stone_with_redstone",
     .rarity = 500,
     .per_cluster = 4,
     .cluster_size = 3,
     .layer_max = 13},
    {.ore = "vkr_core:stone_with_redstone",
     .rarity = 800,
     .per_cluster = 7,
     .cluster_size = 4,
     .layer_max = 13},
    {.ore = "vkr_core:stone_with_redstone",
     .rarity = 1000,
     .per_cluster = 4,
     .cluster_size = 3,
     .layer_min = 13,
     .layer_max = 15},
    {.ore = "vkr_core:stone_with_redstone",
     .rarity = 1600,
     .per_cluster = 7,
     .cluster_size = 4,
     .layer_min = 13,
     .layer_max = 15},
    {.ore = "vkr_core:stone_with_emerald",
     .rarity = 14340,
     .per_cluster = 1,
     .cluster_size = 1,
     .layer_max = 29,
     .when = When::V6Only},
    {.ore = "vkr_core:stone_with_emerald",
     .rarity = 21510,
     .per_cluster = 1,
     .cluster_size = 1,
     .layer_min = 30,
     .layer_max = 32,
     .when = When::V6Only},
    {.ore = "vkr_core:stone_with_lapis",
     .rarity = 10000,
     .per_cluster = 7,
     .cluster_size = 4,
     .layer_min = 14,
     .layer_max = 16},
    {.ore = "vkr_core:stone_with_lapis",
     .rarity = 12000,
     .per_cluster = 6,
     .cluster_size = 3,
     .layer_min = 10,
     .layer_max = 13},
    {.ore = "vkr_core:stone_with_lapis",
     .rarity = 14000,
     .per_cluster = 5,
     .cluster_size = 3,
     .layer_min = 6,
     .layer_max = 9},
    {.ore = "vkr_core:stone_with_lapis",
     .rarity = 16000,
     .per_cluster = 4,
     .cluster_size = 3,
     .layer_min = 2,
     .layer_max = 5},
    {.ore = "vkr_core:stone_with_lapis",
     .rarity = 18000,
     .per_cluster = 3,
     .cluster_size = 2,
     .layer_max = 2},
    {.ore = "vkr_core:stone_with_lapis",
     .rarity = 12000,
     .per_cluster = 6,
     .cluster_size = 3,
     .layer_min = 17,
     .layer_max = 20},
    {.ore = "vkr_core:stone_with_lapis",
     .rarity = 14000,
     .per_cluster = 5,
     .cluster_size = 3,
     .layer_min = 21,
     .layer_max = 24},
    {.ore = "vkr_core:stone_with_lapis",
     .rarity = 16000,
     .per_cluster = 4,
     .cluster_size = 3,
     .layer_min = 25,
     .layer_max = 28},
    {.ore = "vkr_core:stone_with_lapis",
     .rarity = 18000,
     .per_cluster = 3,
     .cluster_size = 2,
     .layer_min = 29,
     .layer_max = 32},
    {.ore = "vkr_core:stone_with_lapis",
     .rarity = 32000,
     .per_cluster = 1,
     .cluster_size = 1,
     .layer_min = 31,
     .layer_max = 32},
    {.ore = "vkr_core:water_source",
     .hosts = Hosts::StonelikeAndDirt,
     .rarity = 9000,
     .per_cluster = 1,
     .cluster_size = 1,
     .layer_min = 5,
     .layer_max = 128,
     .when = kNotFlat},
    {.ore = "vkr_core:lava_source",
     .rarity = 2000,
     .per_cluster = 1,
     .cluster_size = 1,
     .layer_min = 1,
     .layer_max = 10,
     .when = kNotFlat},
    {.ore = "vkr_core:lava_source",
     .rarity = 9000,
     .per_cluster = 1,
     .cluster_size = 1,
     .layer_min = 11,
     .layer_max = 31,
     .when = kNotFlat},
    {.ore = "vkr_core:lava_source",
     .rarity = 32000,
     .per_cluster = 1,
     .cluster_size = 1,
     .layer_min = 32,
     .layer_max = 47,
     .when = kNotFlat},
    {.ore = "vkr_core:lava_source",
     .rarity = 72000,
     .per_cluster = 1,
     .cluster_size = 1,
     .layer_min = 48,
     .layer_max = 61,
     .when = kNotFlat},
    {.ore = "vkr_core:lava_source",
     .rarity = 96000,
     .per_cluster = 1,
     .cluster_size = 1,
     .layer_min = 62,
     .layer_max = 127,
     .when = kNotFlat},
};

// Expands a host choice into block names. Plain stone comes first and dirt, when present, last;
// the tests read the dirt entry through back(), so the order matters to them.
std::vector<std::string> host_list(Hosts hosts) {
  if (hosts == Hosts::Stone) return {"vkr_core:stone"};
  std::vector<std::string> out = {"vkr_core:stone", "vkr_core:diorite", "vkr_core:andesite",
                                  "vkr_core:granite"};
  if (hosts == Hosts::StonelikeAndDirt) out.push_back("vkr_core:dirt");
  return out;
}

// Decides whether a row is used in this mode. Of the 49 rows, v6 takes the whole table; other
// generators lose the two emerald rows and so register 47, or 41 in classic superflat.
bool applies(When when, const MapgenMode& mode) {
  switch (when) {
    case When::Always: return true;
    // An exact, case-sensitive match; a missing generator name was read as an empty string and
    // does not match.
    case When::V6Only: return mode.mg_name == "v6";
    // The flag is set only for the flat generator with its classic setting equal to "true", so an
    // ordinary flat world keeps its springs.
    case When::NotClassicSuperflat: return !mode.superflat_classic;
  }
  // Reached only by a value outside the enumerators. Having no default case lets compilers warn
  // when a new enumerator is not handled above.
  return false;
}

}  // namespace

// Adds the rules that fit the mode and does not look for earlier ones, so it is meant to run once
// per load. The mode has to come from read_mapgen_mode for the same world, as it picks the rows
// while the game's variables supply the heights.
void register_overworld_ores(Game& game, const MapgenMode& mode) {
  // Layer 0 lies here: y -62 in a normal world and y 5 in classic superflat. The pointer is used
  // unchecked, so the variables must exist by now.
  const int bottom = game.vkr_vars->mg_overworld_min;
  const int top = game.vkr_vars->mg_overworld_max;
  // A layer counts from the overworld bottom (the same sum as the world layout's layer_to_y).
  auto layer_y = [&](int layer) {
    if (game.vkr_worlds) {
      // The layout's answer wins when there is one. The condition tests that a height came back,
      // not its value, so a height of 0 counts; an empty answer falls through to the sum below.
      if (auto y = game.vkr_worlds->layer_to_y(layer)) return static_cast<int>(*y);
    }
    // With the bottom at -62, layer 50 becomes y -12 and layer 128 becomes y 66.
    return layer + bottom;
  };
  engine::Mapgen& mapgen = game.server().mapgen();
  for (const OreRow& row : kOres) {
    if (!applies(row.when, mode)) continue;
    // A fresh definition for each row, so nothing carries over from the row before, which was
    // moved away. Fields not set below, such as biomes and noise, keep their defaults, and the
    // tests expect both to be empty.
    engine::OreDef def;
    def.type = row.type;
    def.ore = row.ore;
    def.hosts = host_list(row.hosts);
    def.rarity = row.rarity;
    def.per_cluster = row.per_cluster;
    def.cluster_size = row.cluster_size;
    def.y_min = layer_y(row.layer_min);
    // The marker has to be caught before conversion: as a layer, -1 would give y -63, below the
    // rule's own y_min of -62. In a normal world diorite thus reaches y 31000, while gravel with
    // layer 111 stops at y 49.
    def.y_max = row.layer_max == kTop ? top : layer_y(row.layer_max);
    mapgen.register_ore(std::move(def));
  }
}

}  // namespace survival
