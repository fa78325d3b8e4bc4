// River water: copies of the core package's water blocks with a shorter flow, no renewal
// and a tint of their own.
#pragma once

namespace survival {

class Game;

// The river water blocks, a source and a flowing form.
inline constexpr const char* kRiverWaterSource = "vkrx_core:river_water_source";
inline constexpr const char* kRiverWaterFlowing = "vkrx_core:river_water_flowing";

// Registers the two river water blocks from the registered water blocks (a missing water block
// stops the start).
void load_vkrx_core(Game& game);

}  // namespace survival
