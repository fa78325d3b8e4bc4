// Hoppers: small 5-slot containers that every second swallow dropped items lying on them,
// take one item from the container above and put one into the container their outlet
// points at (below, or sideways), until signal power disables them.
#pragma once

namespace survival {

class Game;

namespace vkr_hoppers {
inline constexpr const char* kHopper = "vkr_hoppers:hopper";
inline constexpr const char* kHopperDisabled = "vkr_hoppers:hopper_disabled";
inline constexpr const char* kHopperSide = "vkr_hoppers:hopper_side";
inline constexpr const char* kHopperSideDisabled = "vkr_hoppers:hopper_side_disabled";
// Block metadata: the name of the player who placed the hopper ("" when it was set by a
// command or a structure); the hopper moves items only where that name may build.
inline constexpr const char* kPlacerKey = "placer";
inline constexpr int kSlots = 5;
}  // namespace vkr_hoppers

// Registers the four hopper blocks, their recipe, help and the three timed rules.
void load_vkr_hoppers(Game& game);

}  // namespace survival
