// Helper recipes: crafting recipes for items that no other recipe makes (trapped chests,
// sponges, sea items, shulker shells, chain armor, carrots on a stick), red sand in v6
// worlds, and a few recipes for polished blocks and gold ingots.
#pragma once

namespace survival {

class Game;

// Registers the recipes; the red sand recipe only when the generator `mg_name` is "v6".
// Loads after the packages whose items the recipes name.
void load_vkr_temp_helper_recipes(Game& game);

}  // namespace survival
