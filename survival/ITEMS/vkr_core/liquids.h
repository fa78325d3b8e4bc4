// The liquids of the core package (water and lava, each a source and a flowing block) and
// the world rules that act on liquids and on the cactus and sugar cane columns.
#pragma once

#include "survival/ITEMS/vkr_core/vkr_core.h"

namespace survival {

class Game;

// Labels of the timed rules (tests force them with run_rule_now).
inline constexpr const char* kLavaCoolingRule = "Lava cooling";
inline constexpr const char* kWashAwayRule = "Wash away dig_by_water nodes by water flow";
inline constexpr const char* kLavaBurnRule = "Destroy destroy_by_lava_flow nodes by lava flow";
inline constexpr const char* kCactusGrowthRule = "Cactus growth";
inline constexpr const char* kReedsGrowthRule = "Sugar canes growth";

// The liquid file: water and lava.
void load_nodes_liquid(Game& game);

// The function file's liquid and plant-column part: the five timed rules, the growth
// functions of `game.vkr_core` and the dig hook that takes down the canes above a dug block.
void load_liquid_rules(Game& game);

}  // namespace survival
