// The block mover: moves a row of blocks one cell, digging what does not survive the move
// and carrying metadata, power, overheat counts and objects along. Its operations are the
// `mvps_*` functions of the signal core's interface object.
#pragma once

#include <string_view>
#include <vector>

namespace survival {

class Game;

// The blocks that never move (registered as stoppers without a test).
const std::vector<std::string_view>& mvps_default_stoppers();

// Registers the default stoppers and the move callbacks. Loads after the signal core.
void load_ohmlinks_mvps(Game& game);

}  // namespace survival
