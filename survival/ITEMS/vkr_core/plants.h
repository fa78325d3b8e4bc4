// The cactus, the sugar cane and the two climbing blocks (ladder and vines): blocks with
// rules of their own for where they may stand.
#pragma once

#include <string>

namespace survival {

class Game;

inline constexpr const char* kCactus = "vkr_core:cactus";
inline constexpr const char* kReeds = "vkr_core:reeds";
inline constexpr const char* kLadder = "vkr_core:ladder";
inline constexpr const char* kVineBlock = "vkr_core:vine";

// The cactus and sugar cane file.
void load_nodes_cactuscane(Game& game);
// The climbing-blocks file: the ladder and the vines.
void load_nodes_climb(Game& game);

// True when a ladder may never be put against a block of this name.
bool ladder_refuses(Game& game, const std::string& name);

}  // namespace survival
