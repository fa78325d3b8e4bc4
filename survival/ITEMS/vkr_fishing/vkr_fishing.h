// Fishing: the fishing rod used on water draws a catch at once from one of three weighted
// tables (fish, junk, treasure) into the player's main list; the fish are foods.
#pragma once

#include "survival/CORE/vkr_loot/vkr_loot.h"

namespace survival {

class Game;

namespace vkr_fishing {

inline constexpr const char* kFishingRod = "vkr_fishing:fishing_rod";
// Wear of one cast on water: a new rod lasts 65 casts and breaks on the 66th.
inline constexpr int kWearPerCast = 65535 / 65;

// The three catch tables, one stack each, rows in the order the weighted draw walks them.
const LootDefinition& fish_table();
const LootDefinition& junk_table();
const LootDefinition& treasure_table();

}  // namespace vkr_fishing

// Registers the fishing rod, the fish, their recipes and the rod's fuel time.
void load_vkr_fishing(Game& game);

}  // namespace survival
