// The daylight sensor: a low block that powers its neighbours by daylight, or by shade
// when inverted.
#pragma once

namespace survival {

class Game;

namespace ohmlinks_solarpanel {
inline constexpr const char* kSensorOff = "ohmlinks_solarpanel:solar_panel_off";
inline constexpr const char* kSensorOn = "ohmlinks_solarpanel:solar_panel_on";
inline constexpr const char* kInvertedOff = "ohmlinks_solarpanel:solar_panel_inverted_off";
inline constexpr const char* kInvertedOn = "ohmlinks_solarpanel:solar_panel_inverted_on";
}  // namespace ohmlinks_solarpanel

// Registers the four sensor blocks, their timed rules, the recipe, the fuel and help.
void load_ohmlinks_solarpanel(Game& game);

}  // namespace survival
