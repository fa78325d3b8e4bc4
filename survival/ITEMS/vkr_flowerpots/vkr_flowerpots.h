// Flower pots: an empty pot and one potted block for each small plant that fits into it.
#pragma once

namespace survival {

class Game;

namespace vkr_flowerpots {

inline constexpr const char* kFlowerPot = "vkr_flowerpots:flower_pot";
// The potted block of a plant is this prefix followed by the plant's row name.
inline constexpr const char* kPottedPrefix = "vkr_flowerpots:flower_pot_";

}  // namespace vkr_flowerpots

// Registers the empty pot, the potted blocks and the pot's recipe.
void load_vkr_flowerpots(Game& game);

}  // namespace survival
