// The crafting table: the block whose right-click gives the player a 3x3 craft grid and
// the crafting screen, with its recipe, fuel value and older names.
#pragma once

#include <string>

namespace survival {

class Game;

inline constexpr const char* kCraftingTable = "vkr_crafting_table:crafting_table";
// The form name of the crafting screen; its close is answered by the inventory package.
inline constexpr const char* kCraftingFormName = "main";

// The crafting screen's form text (the same for every player: the lists are the viewer's).
std::string crafting_screen(Game& game);

// Registers the crafting table. Loads before the digging-time pass, which gives it its
// dig groups.
void load_vkr_crafting_table(Game& game);

}  // namespace survival
