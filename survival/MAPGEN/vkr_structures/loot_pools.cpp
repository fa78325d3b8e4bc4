// The loot of the structure chests: two pools for a desert temple chest, two for the igloo
// basement's chest.
#include <string>
#include <vector>

#include "survival/CORE/vkr_loot/vkr_loot.h"
#include "survival/MAPGEN/vkr_structures/vkr_structures.h"

namespace survival {

namespace {

// Builds one independent pool: its stack count is drawn between the two bounds, then its rows
// compete by weight for each stack. Row order is kept, and it decides which rolls belong to which
// row.
LootDefinition pool(int stacks_min, int stacks_max, const std::vector<LootRow>& rows) {
  LootDefinition def;
  def.stacks_min = stacks_min;
  def.stacks_max = stacks_max;
  for (const LootRow& row : rows) def.items.push_back(loot_entry(row));
  return def;
}

}  // namespace

// The first pool's weights add up to 232 and the second's to 50, which are the upper ends of the
// rolls the chest tests expect. The golden apple has two rows on purpose of the total: rolls 116
// to 135 and 231 to 232.
std::vector<LootDefinition> VkrStructures::desert_temple_loot() {
  // Rows without amounts give a single item, and the row with no item uses up a stack without
  // adding anything. The designated initializers must keep the order in which LootRow declares its
  // fields, or the code does not compile.
  return {
      pool(
          2, 4,
          {
              {.item = "vkr_mobitems:bone", .weight = 25, .amount_min = 4, .amount_max = 6},
              {.item = "vkr_mobitems:rotten_flesh", .weight = 25, .amount_min = 3, .amount_max = 7},
              {.item = "vkr_mobitems:spider_eye", .weight = 25, .amount_min = 1, .amount_max = 3},
              {.item = "vkr_books:book", .weight = 20},
              {.item = "vkr_mobitems:saddle", .weight = 20},
              {.item = "vkr_core:apple_gold", .weight = 20},
              {.item = "vkr_core:gold_ingot", .weight = 15, .amount_min = 2, .amount_max = 7},
              {.item = "vkr_core:iron_ingot", .weight = 15, .amount_min = 1, .amount_max = 5},
              {.item = "vkr_core:emerald", .weight = 15, .amount_min = 1, .amount_max = 3},
              {.item = "", .weight = 15},
              {.item = "zuva_da:iron_horse_armor", .weight = 15},
              {.item = "zuva_da:gold_horse_armor", .weight = 10},
              {.item = "zuva_da:diamond_horse_armor", .weight = 5},
              {.item = "vkr_core:diamond", .weight = 5, .amount_min = 1, .amount_max = 3},
              {.item = "vkr_core:apple_gold", .weight = 2},
          }),
      pool(
          4, 4,
          {
              {.item = "vkr_mobitems:bone", .weight = 10, .amount_min = 1, .amount_max = 8},
              {.item = "vkr_mobitems:rotten_flesh", .weight = 10, .amount_min = 1, .amount_max = 8},
              {.item = "vkr_mobitems:gunpowder", .weight = 10, .amount_min = 1, .amount_max = 8},
              {.item = "vkr_core:sand", .weight = 10, .amount_min = 1, .amount_max = 8},
              {.item = "vkr_mobitems:string", .weight = 10, .amount_min = 1, .amount_max = 8},
          }),
  };
}

// The first pool has one row and one stack, so a golden apple is certain. The second adds two to
// eight stacks from weights that total 63: a roll of 61 or 62 gives the stone axe and 63 the
// emerald.
std::vector<LootDefinition> VkrStructures::igloo_basement_loot() {
  return {
      pool(1, 1, {{.item = "vkr_core:apple_gold", .weight = 1}}),
      pool(2, 8,
           {
               {.item = "vkr_core:coal_lump", .weight = 15, .amount_min = 1, .amount_max = 4},
               {.item = "vkr_core:apple", .weight = 15, .amount_min = 1, .amount_max = 3},
               {.item = "vkr_farming:wheat_item", .weight = 10, .amount_min = 2, .amount_max = 3},
               {.item = "vkr_core:gold_nugget", .weight = 10, .amount_min = 1, .amount_max = 3},
               {.item = "vkr_mobitems:rotten_flesh", .weight = 10},
               {.item = "vkr_tools:axe_stone", .weight = 2},
               {.item = "vkr_core:emerald", .weight = 1},
           }),
  };
}

}  // namespace survival
