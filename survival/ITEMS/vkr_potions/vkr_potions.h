// Bottles and potions: the glass bottle takes water from a water source or a level from a
// cauldron, water bottles pour a level into a cauldron or are drunk, three potions without
// effects are drunk, and three brewing ingredients are decoration. There is no brewing.
#pragma once

namespace survival {

class Game;

namespace vkr_potions {
inline constexpr const char* kGlassBottle = "vkr_potions:glass_bottle";
inline constexpr const char* kWaterBottle = "vkr_potions:potion_water";
inline constexpr const char* kRiverWaterBottle = "vkr_potions:potion_river_water";
// The bottle sounds, played at the pointed block.
inline constexpr const char* kFillSound = "vkr_potions_bottle_fill";
inline constexpr const char* kPourSound = "vkr_potions_bottle_pour";
}  // namespace vkr_potions

// Registers the bottles, the potions, the ingredients and their recipes.
void load_vkr_potions(Game& game);

}  // namespace survival
