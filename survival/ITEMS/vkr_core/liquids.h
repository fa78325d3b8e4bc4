// The liquids of the core package (water and lava, each a source and a flowing block) and
// the world rules that act on liquids and on the cactus and sugar cane columns.
#pragma once

namespace survival {

class Game;

inline constexpr const char* kWaterSource = "vkr_core:water_source";
inline constexpr const char* kWaterFlowing = "vkr_core:water_flowing";
inline constexpr const char* kLavaSource = "vkr_core:lava_source";
inline constexpr const char* kLavaFlowing = "vkr_core:lava_flowing";
inline constexpr const char* kRiverWaterSource = "vkrx_core:river_water_source";
inline constexpr const char* kRiverWaterFlowing = "vkrx_core:river_water_flowing";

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
