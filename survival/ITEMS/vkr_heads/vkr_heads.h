// Heads: five small decorative blocks of creature heads that can also be worn in the
// armor's head slot.
#pragma once

namespace survival {

class Game;

namespace vkr_heads {

inline constexpr const char* kHeads[] = {"vkr_heads:zombie", "vkr_heads:creeper",
                                         "vkr_heads:humbrel", "vkr_heads:skeleton",
                                         "vkr_heads:wither_skeleton"};

}  // namespace vkr_heads

// Registers the five heads.
void load_vkr_heads(Game& game);

}  // namespace survival
