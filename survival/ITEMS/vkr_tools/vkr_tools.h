// The tools package: the bare hand, the pickaxes, shovels, axes and swords of five
// materials and the shears, with their recipes, fuel and smelting, and their old names.
#pragma once

namespace survival {

class Game;

// Registers the hand, the tools, then the recipes, then the aliases. Needs the finished
// digging-time lists, so it loads after `vkr_autogroup`.
void load_vkr_tools(Game& game);

}  // namespace survival
