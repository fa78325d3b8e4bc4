// River water: copies of the core package's water blocks with a shorter flow, no renewal
// and a tint of their own.
#pragma once

namespace survival {

class Game;

// Registers `vkrx_core:river_water_source` and `vkrx_core:river_water_flowing` from the
// registered water blocks (a missing water block stops the start).
void load_vkrx_core(Game& game);

}  // namespace survival
