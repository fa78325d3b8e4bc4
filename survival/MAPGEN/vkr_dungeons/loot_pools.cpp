// The loot of a dungeon chest: three pools, and a fourth of saplings under the "v6"
// generator.
#include <optional>
#include <string>
#include <vector>

#include "survival/CORE/vkr_loot/vkr_loot.h"
#include "survival/MAPGEN/vkr_dungeons/vkr_dungeons.h"

namespace survival {

namespace {

// One entry per pool, in pool order, so this array and the `.pool` numbers below must change
// together. The fourth entry is passed along even when the pool count leaves the saplings out.
constexpr LootStacks kStacks[] = {{1, 3}, {1, 4}, {3, 3}, {1, 3}};

// Weights count only against rows of the same pool and need not add up to 100: pool 1 totals 127,
// so a nametag has 20 chances in 127 per draw, about 16%. Rows without amounts take LootRow's
// defaults, and the designated initializers must keep the order in which LootRow declares its
// fields.
constexpr LootRow kRows[] = {
    {.pool = 1, .item = "vkr_mobs:nametag", .weight = 20},
    {.pool = 1, .item = "vkr_mobitems:saddle", .weight = 20},
    {.pool = 1, .item = "vkr_jukebox:record_1", .weight = 15},
    {.pool = 1, .item = "vkr_jukebox:record_4", .weight = 15},
    {.pool = 1, .item = "zuva_da:iron_horse_armor", .weight = 15},
    {.pool = 1, .item = "vkr_core:apple_gold", .weight = 15},
    {.pool = 1, .item = "vkr_books:book", .weight = 10},
    {.pool = 1, .item = "zuva_da:gold_horse_armor", .weight = 10},
    {.pool = 1, .item = "zuva_da:diamond_horse_armor", .weight = 5},
    {.pool = 1, .item = "vkr_core:apple_gold", .weight = 2},
    {.pool = 2, .item = "vkr_farming:wheat_item", .weight = 20, .amount_min = 1, .amount_max = 4},
    {.pool = 2, .item = "vkr_farming:bread", .weight = 20},
    {.pool = 2, .item = "vkr_core:coal_lump", .weight = 15, .amount_min = 1, .amount_max = 4},
    {.pool = 2, .item = "ohmlinks:redstone", .weight = 15, .amount_min = 1, .amount_max = 4},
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
    {.pool = 2, .item = "vkr_core:iron_ingot", .weight = 10, .amount_min = 1, .amount_max = 4},
    {.pool = 2, .item = "vkr_buckets:bucket_empty", .weight = 10},
    {.pool = 2, .item = "vkr_core:gold_ingot", .weight = 5, .amount_min = 1, .amount_max = 4},
    {.pool = 3, .item = "vkr_mobitems:bone", .weight = 10, .amount_min = 1, .amount_max = 8},
    {.pool = 3, .item = "vkr_mobitems:gunpowder", .weight = 10, .amount_min = 1, .amount_max = 8},
    {.pool = 3,
     .item = "vkr_mobitems:rotten_flesh",
     .weight = 10,
     .amount_min = 1,
     .amount_max = 8},
    {.pool = 3, .item = "vkr_mobitems:string", .weight = 10, .amount_min = 1, .amount_max = 8},
    {.pool = 4, .item = "vkr_core:birchsapling", .weight = 1, .amount_min = 1, .amount_max = 2},
    {.pool = 4, .item = "vkr_core:acaciasapling", .weight = 1, .amount_min = 1, .amount_max = 2},
    {.pool = 4, .item = "", .weight = 6},
};

}  // namespace

// The constructor calls this when `v6` already has its value, since `v6` is declared before
// `pools_`; generate() then reuses the stored pools from chest to chest.
std::vector<LootDefinition> VkrDungeons::loot_pools(bool v6) {
  // The qualifier is needed: inside the class the plain name finds this one-argument member, which
  // hides the namespace function.
  return survival::loot_pools(kStacks, kRows, v6 ? 4 : 3);
}

}  // namespace survival
