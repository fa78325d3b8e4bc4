// The tree file of the core package: the blocks of the six tree kinds (trunk, bark, planks,
// sapling and leaves of each), their bark recipes and the old names of acacia blocks.
#pragma once

namespace survival {

class Game;

// Registers the 30 tree blocks, the bark recipes and the item aliases.
void load_nodes_trees(Game& game);

}  // namespace survival
