// The dropper: the dispenser's plain sibling, which moves one item into the container in
// front of it, or drops it, each time it is powered.
#pragma once

namespace survival {

class Game;

namespace vkr_droppers {
inline constexpr const char* kDropper = "vkr_droppers:dropper";
inline constexpr const char* kDropperUp = "vkr_droppers:dropper_up";
inline constexpr const char* kDropperDown = "vkr_droppers:dropper_down";
}  // namespace vkr_droppers

// Registers the three dropper blocks through the dispensers' frame, and the recipe.
void load_vkr_droppers(Game& game);

}  // namespace survival
