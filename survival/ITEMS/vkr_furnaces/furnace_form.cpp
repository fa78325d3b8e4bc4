// The furnace screen: source, flame, fuel, progress arrow and output above the player's
// lists; shift-clicks go from the furnace to the player and from the player to the source.
#include <string>

#include "engine/forms/form_builder.h"
#include "survival/ITEMS/vkr_furnaces/vkr_furnaces.h"

namespace survival::vkr_furnaces {

namespace {

// Builds the layout shared by both states; only the flame and arrow images differ.
std::string form(const std::string& header, const std::string& flame, const std::string& arrow) {
  engine::FormBuilder f;
  f.size(9, 8.75).bgimage(0, 0, 9, 8.75, "crafting_inventory_furnace.png").append(header);
  f.label(2.75, 0, "Furnace");
  f.list("current_block", "src", 2.75, 0.5, 1, 1);
  f.image(2.75, 1.5, 1, 1, flame);
  f.list("current_block", "fuel", 2.75, 2.5, 1, 1);
  f.image(4.1, 1.5, 1.5, 1, arrow);
  f.list("current_block", "dst", 5.75, 1.5, 1, 1);
  f.imagebutton(8, 0, 1, 1, "craftguide_book.png", "craftguide", "");
  f.tooltip("craftguide", "Recipe book");
  f.label(0, 4, "Inventory");
  // This grid starts at slot 9 of the main list; the row below it shows slots 0 to 8.
  f.list("current_player", "main", 0, 4.5, 9, 3, 9);
  f.list("current_player", "main", 0, 7.74, 9, 1);
  // The order of the pairs decides where shift-clicks go. The first "main" is followed by "src",
  // so the player's items go there; with the fuel pair in that place they would land in the fuel
  // slot.
  f.ring("current_block", "dst").ring("current_player", "main");
  f.ring("current_block", "src").ring("current_player", "main");
  f.ring("current_block", "fuel").ring("current_player", "main");
  return f.text();
}

}  // namespace

std::string idle_form(const std::string& header) {
  return form(header, "default_furnace_fire_bg.png", "gui_furnace_arrow_bg.png^[transformR270");
}

// fuel_percent is the share already burnt, so the flame shows the rest: 25 gives lowpart 75. The
// arrow uses item_percent directly, and the rotation comes last so that its fill runs sideways
// instead of upward.
std::string active_form(const std::string& header, int fuel_percent, int item_percent) {
  return form(header,
              "default_furnace_fire_bg.png^[lowpart:" + std::to_string(100 - fuel_percent) +
                  ":default_furnace_fire_fg.png",
              "gui_furnace_arrow_bg.png^[lowpart:" + std::to_string(item_percent) +
                  ":gui_furnace_arrow_fg.png^[transformR270");
}

}  // namespace survival::vkr_furnaces
