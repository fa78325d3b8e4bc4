// The parts of the stairs package's load, in the order they run.
#pragma once

namespace survival {

class Game;

namespace vkr_stairs {

// The game's 32 stair and slab sets.
void register_stair_sets(Game& game);
// The recipes that turn two slabs into a block, and the fuels of wooden stairs and slabs.
void register_extra_recipes(Game& game);
// The older names of stairs and slabs.
void register_aliases(Game& game);

}  // namespace vkr_stairs
}  // namespace survival
