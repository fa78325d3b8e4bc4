// The decorative single blocks: the bone block, the slime block, the cobweb and the dead bush.
#pragma once

namespace survival {

class Game;

// Registers the four blocks (the first part of the package's miscellaneous-blocks file).
void load_decorative_blocks(Game& game);

}  // namespace survival
