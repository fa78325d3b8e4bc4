// The climbing blocks, the ladder and the vines: wall-mounted blocks that hang on the side
// of a block, with their own placement rules.
#pragma once

#include <string>

namespace survival {

class Game;

inline constexpr const char* kLadder = "vkr_core:ladder";
inline constexpr const char* kVineBlock = "vkr_core:vine";

// Registers the ladder and the vines (the package's climbing-blocks file).
void load_nodes_climb(Game& game);
// True when a ladder may never be put against a block of this name.
bool ladder_refuses(Game& game, const std::string& name);

}  // namespace survival
