// The per-player sky, clouds and daylight override (presentation only, never saved).
// Part of the engine's surface for games.
#pragma once

#include <string>
#include <vector>

namespace engine {

struct SkyParams {
  std::string type = "regular";  // "regular", "plain" or "skybox"
  std::string base_color = "#FFFFFF";
  std::vector<std::string> textures;  // the six skybox pictures
  bool clouds = true;
  bool operator==(const SkyParams&) const = default;
};

struct CloudParams {
  std::string color = "#FFF0F0E5";
  double density = 0.5;
  double height = 100;
  double thickness = 8;
  double speed_x = 0, speed_z = -2;
  bool operator==(const CloudParams&) const = default;
};

}  // namespace engine
