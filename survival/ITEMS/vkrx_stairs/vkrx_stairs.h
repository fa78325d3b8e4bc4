// The extra stairs package: stairs and slabs of tree bark, lapis lazuli, gold, iron,
// cracked stone bricks and the 16 concrete colours, registered through `vkr_stairs`, and
// the help entries of the concrete stairs and slabs.
#pragma once

namespace survival {

class Game;

// Registers the 26 extra sets (under the `vkr_stairs:` prefix) and, with the help, gives
// the yellow concrete sets the family's entries and makes the other colours open them.
void load_vkrx_stairs(Game& game);

}  // namespace survival
