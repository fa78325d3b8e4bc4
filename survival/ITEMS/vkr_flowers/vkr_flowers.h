// The flower package: small flowers, tall grass and ferns, the two-high plants, the lily
// pad and the rule that pops flowers out of ground they cannot live on; and its loader.
#pragma once

namespace survival {

class Game;

namespace vkr_flowers {
inline constexpr const char* kPopOutRule = "Pop out flowers";
}  // namespace vkr_flowers

// Registers the plants, the pop-out rule and the tall grass alias, then prints the load time.
void load_vkr_flowers(Game& game);

}  // namespace survival
