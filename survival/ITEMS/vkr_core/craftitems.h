// The craft-item file of the core package: the seventeen craft items.
#pragma once

namespace survival {

class Game;

// Registers the craft items, after every block file and before the recipes.
void load_craftitems(Game& game);

}  // namespace survival
