// The furnace: cooks the source slot's item by the cooking recipes, burning fuel by the fuel
// recipes, into the output slot; an idle and a burning block, a 1 s block timer while it
// burns.
#pragma once

#include <string>

#include "engine/core/geometry.h"

namespace survival {

class Game;

inline constexpr const char* kFurnace = "vkr_furnaces:furnace";
inline constexpr const char* kFurnaceActive = "vkr_furnaces:furnace_active";

namespace vkr_furnaces {
// The stored forms: idle, and burning with the fuel left and the item done in percent.
std::string idle_form(const std::string& header);
std::string active_form(const std::string& header, int fuel_percent, int item_percent);
}  // namespace vkr_furnaces

// Registers the two furnace blocks and the furnace recipe.
void load_vkr_furnaces(Game& game);

}  // namespace survival
