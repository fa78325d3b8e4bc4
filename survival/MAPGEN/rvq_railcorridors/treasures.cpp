// The loot of a corridor chest: four pools, and a fifth of saplings under the "v6" generator.
#include <string>
#include <vector>

#include "survival/CORE/vkr_loot/vkr_loot.h"
#include "survival/MAPGEN/rvq_railcorridors/rvq_railcorridors.h"
#include "survival/game.h"

namespace survival {

namespace {

// Loot for a corridor chest is held as two constant tables: stack ranges here, one entry per pool
// in pool order, and the weighted rows below, which name their pool by a number counted from 1.
// One function turns the tables into pool definitions for the generator in use, and the other
// rolls the stored pools with the caller's random source.
constexpr LootStacks kStacks[] = {{1, 1}, {2, 4}, {3, 3}, {0, 1}, {1, 3}};

// A weight counts only against the other rows of its pool. Pool 3 adds up to 50, and rails hold
// two rows, 20 for 4 to 8 and 5 for 1 to 4, so half its draws give rails. Pool 4 has a single row,
// so its weight decides nothing.
constexpr LootRow kRows[] = {
    {.pool = 1, .item = "vkr_mobs:nametag", .weight = 30},
    {.pool = 1, .item = "vkr_core:apple_gold", .weight = 20},
    {.pool = 1, .item = "vkr_books:book", .weight = 10},
    {.pool = 1, .item = "", .weight = 5},
    // The iron pickaxe under its older alias.
    {.pool = 1, .item = "vkr_core:pick_iron", .weight = 5},
    {.pool = 1, .item = "vkr_core:apple_gold", .weight = 1},
    {.pool = 2, .item = "vkr_farming:bread", .weight = 15, .amount_min = 1, .amount_max = 3},
    {.pool = 2, .item = "vkr_core:coal_lump", .weight = 10, .amount_min = 3, .amount_max = 8},
    {.pool = 2,
     .item = "vkr_farming:beetroot_seeds",
     .weight = 10,
     .amount_min = 2,
     .amount_max = 4},
    {.pool = 2, .item = "vkr_farming:melon_seeds", .weight = 10, .amount_min = 2, .amount_max = 4},
    {.pool = 2,
     .item = "vkr_farming:pumpkin_seeds",
     .weight = 10,
     .amount_min = 2,
     .amount_max = 4},
    {.pool = 2, .item = "vkr_core:iron_ingot", .weight = 10, .amount_min = 1, .amount_max = 5},
    {.pool = 2, .item = "vkr_dye:blue", .weight = 5, .amount_min = 4, .amount_max = 9},
    {.pool = 2, .item = "ohmlinks:redstone", .weight = 5, .amount_min = 4, .amount_max = 9},
    {.pool = 2, .item = "vkr_core:gold_ingot", .weight = 5, .amount_min = 1, .amount_max = 3},
    {.pool = 2, .item = "vkr_core:diamond", .weight = 3, .amount_min = 1, .amount_max = 2},
    {.pool = 3, .item = "vkr_minecarts:rail", .weight = 20, .amount_min = 4, .amount_max = 8},
    {.pool = 3, .item = "vkr_torches:torch", .weight = 15, .amount_min = 1, .amount_max = 16},
    {.pool = 3, .item = "vkr_minecarts:rail", .weight = 5, .amount_min = 1, .amount_max = 4},
    {.pool = 3,
     .item = "vkr_minecarts:detector_rail",
     .weight = 5,
     .amount_min = 1,
     .amount_max = 4},
    {.pool = 3, .item = "vkr_minecarts:golden_rail", .weight = 5, .amount_min = 1, .amount_max = 4},
    {.pool = 4, .item = "vkr_minecarts:minecart", .weight = 1},
    {.pool = 5, .item = "vkr_core:darksapling", .weight = 1, .amount_min = 1, .amount_max = 3},
    {.pool = 5, .item = "vkr_core:birchsapling", .weight = 1, .amount_min = 1, .amount_max = 2},
    {.pool = 5, .item = "", .weight = 6},
};

}  // namespace

// Both tables are passed whole and the count alone drops the saplings, so pool 5 has to stay last.
std::vector<LootDefinition> RvqRailcorridors::treasure_pools(bool v6) {
  return loot_pools(kStacks, kRows, v6 ? 5 : 4);
}

// Without the loot package the chest gets an empty list and pr is left untouched.
std::vector<std::string> RvqRailcorridors::get_treasures(engine::RandomSource& pr) const {
  if (!game_.vkr_loot) return {};
  return game_.vkr_loot->get_multi_loot(pools_, pr);
}

}  // namespace survival
