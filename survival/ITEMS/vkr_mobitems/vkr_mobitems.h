// The items that creatures drop: meats and other foods, milk that cures poisoning, and the
// craft items, with their recipes.
#pragma once

namespace survival {

class Game;

inline constexpr const char* kMilkBucket = "vkr_mobitems:milk_bucket";

// Registers the foods, milk, the craft items and their recipes.
void load_vkr_mobitems(Game& game);

}  // namespace survival
