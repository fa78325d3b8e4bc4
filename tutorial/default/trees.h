// The tree generators' block ids and the sapling growth rules.
#pragma once

namespace tutorial {

class Game;

// Looks the tree blocks' ids up and registers the two sapling rules (10 s, 1 in 50).
void register_trees(Game& game);

}  // namespace tutorial
