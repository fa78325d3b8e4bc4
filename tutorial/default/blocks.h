// The base blocks' registration and the clean-up of their drop lists.
#pragma once

namespace tutorial {

class Game;

// Registers the base blocks in their order (the water after the planks).
void register_base_blocks(Game& game);
// Leaves every drop-table entry's unregistered item names out (the leaves name a sapling
// that no tutorial package registers); an entry left without items goes.
void drop_unregistered_drops(Game& game);

}  // namespace tutorial
