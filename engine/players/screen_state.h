// The screen state the server keeps for one connected player (shared by the Screens
// source files; not part of the public interface).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/players/screens.h"

namespace engine {

struct Screens::PlayerScreen {
  std::optional<OpenForm> form;
  std::string inventory_form;
  std::string prefix;
  std::map<int, HudElement> hud;
  int next_hud = 1;
  DisplaySwitches switches;
  std::string hotbar_background, hotbar_selection;
  SkyParams sky;
  CloudParams clouds;
  std::optional<double> daylight;
  // The wielded-item name display.
  std::string wield_name;
  std::optional<int> wield_hud;
  double wield_hide_at = -1;
};

struct Screens::KeyHooks {
  std::vector<std::function<void(Player&)>> press;
  std::vector<std::function<void(Player&, double)>> hold, release;
};

}  // namespace engine
