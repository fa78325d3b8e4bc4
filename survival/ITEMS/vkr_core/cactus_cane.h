// The cactus and the sugar cane: column plants with rules of their own for where they may
// stand.
#pragma once

namespace survival {

class Game;

inline constexpr const char* kCactus = "vkr_core:cactus";
inline constexpr const char* kReeds = "vkr_core:reeds";

// Registers the cactus and the sugar cane (the package's cactus and sugar cane file).
void load_nodes_cactuscane(Game& game);

}  // namespace survival
