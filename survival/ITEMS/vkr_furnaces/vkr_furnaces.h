// The furnace: cooks the source slot's item by the cooking recipes, burning fuel by the fuel
// recipes, into the output slot; an idle and a burning block, a 1 s block timer while it
// burns; the interface object `vkr_furnaces`.
#pragma once

#include <functional>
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

class VkrFurnaces {
 public:
  // Opens the recipe book for the player who pressed the furnace form's recipe-book button;
  // the recipe book, which loads later, sets it (`vkr_craftguide.show`). Empty while the
  // recipe book is not in the game.
  std::function<void(const std::string& player)> show_recipe_book;
};

// Creates `game.vkr_furnaces`, registers the two furnace blocks and the furnace recipe.
void load_vkr_furnaces(Game& game);

}  // namespace survival
