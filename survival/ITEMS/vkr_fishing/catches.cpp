// The catch tables of the fishing rod.
#include <initializer_list>

#include "survival/ITEMS/vkr_fishing/vkr_fishing.h"

namespace survival::vkr_fishing {

namespace {

// One row of a catch table; a count or a wear range only where the row has one.
struct CatchRow {
  const char* item;
  int weight = 1;
  int amount = 0;                  // 0: the loot service's default count
  int wear_min = 0, wear_max = 0;  // both 0: no wear
};

// Builds a loot definition from the rows and keeps their order. A count or wear range is copied
// only where the row sets one, so other entries keep the LootEntry defaults. An amount of 10
// becomes the range 10 to 10, which fixes the count.
LootDefinition table_of(std::initializer_list<CatchRow> rows) {
  LootDefinition def;
  for (const CatchRow& row : rows) {
    LootEntry e;
    e.itemstring = row.item;
    e.weight = row.weight;
    if (row.amount > 0) e.amount_min = e.amount_max = row.amount;
    // wear_max alone decides: a row that gives only wear_min gets no wear.
    if (row.wear_max > 0) {
      e.wear_min = row.wear_min;
      e.wear_max = row.wear_max;
    }
    def.items.push_back(e);
  }
  return def;
}

}  // namespace

// The weights add up to 100, so each one is a percentage of the fish draws.
const LootDefinition& fish_table() {
  static const LootDefinition table = table_of({
      {.item = "vkr_fishing:fish_raw", .weight = 60},
      {.item = "vkr_fishing:salmon_raw", .weight = 25},
      {.item = "vkr_fishing:clownfish_raw", .weight = 2},
      {.item = "vkr_fishing:pufferfish_raw", .weight = 13},
  });
  return table;
}

// The weights add up to 83, so a row of 10 comes up in about 12 of 100 junk draws. String has two
// rows, 5 and 10, and so a share of 15 in 83.
const LootDefinition& junk_table() {
  static const LootDefinition table = table_of({
      {.item = "vkr_core:bowl", .weight = 10},
      {.item = kFishingRod, .weight = 2, .wear_min = 6554, .wear_max = 65535},
      {.item = "vkr_mobitems:leather", .weight = 10},
      {.item = "gearward:boots_leather", .weight = 10, .wear_min = 6554, .wear_max = 65535},
      {.item = "vkr_mobitems:rotten_flesh", .weight = 10},
      {.item = "vkr_core:stick", .weight = 5},
      {.item = "vkr_mobitems:string", .weight = 5},
      {.item = "vkr_potions:potion_water", .weight = 10},
      {.item = "vkr_mobitems:bone", .weight = 10},
      {.item = "vkr_dye:black", .weight = 1, .amount = 10},
      {.item = "vkr_mobitems:string", .weight = 10},
  });
  return table;
}

// No row sets a weight, so all six keep 1 and are equally likely. Wear starts at 49144 of 65535,
// which leaves a bow or rod at most about a quarter of its life.
const LootDefinition& treasure_table() {
  static const LootDefinition table = table_of({
      {.item = "vkr_bows:bow", .wear_min = 49144, .wear_max = 65535},
      {.item = "vkr_books:book"},
      {.item = kFishingRod, .wear_min = 49144, .wear_max = 65535},
      {.item = "vkr_mobs:nametag"},
      {.item = "vkr_mobitems:saddle"},
      {.item = "vkr_flowers:waterlily"},
  });
  return table;
}

}  // namespace survival::vkr_fishing
