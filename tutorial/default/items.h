// The bare hand, the tools, the craft items and the recipes of the base package.
#pragma once

namespace tutorial {

class Game;

// The bare hand (the empty item name) and the five tools.
void register_tools(Game& game);
// The lumps, ingots, the diamond and the book.
void register_craft_items(Game& game);
// Tool repair, the two cooking recipes and the fuels, in their order.
void register_recipes(Game& game);

}  // namespace tutorial
