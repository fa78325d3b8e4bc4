// The chest package's own parts, shared by its files.
#pragma once

namespace survival {

class Game;

// Registers the chest, trapped chest and open trapped chest families and the recipes.
void register_chests(Game& game);

}  // namespace survival
