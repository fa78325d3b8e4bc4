// The redstone lamp: a block that glows while it is powered.
#pragma once

namespace survival {

class Game;

namespace ohmlinks_lightstone {
inline constexpr const char* kLampOff = "ohmlinks_lightstone:lightstone_off";
inline constexpr const char* kLampOn = "ohmlinks_lightstone:lightstone_on";
}  // namespace ohmlinks_lightstone

// Registers the unlit and the lit lamp and the lamp's recipe.
void load_ohmlinks_lightstone(Game& game);

}  // namespace survival
