// The world-layout record: the heights of the stacked dimensions, the bedrock and lava
// bands, the End arrival platform, the realm barrier and the shared form look.
#pragma once

#include <optional>
#include <string>

#include "engine/core/geometry.h"

namespace engine {
class Server;
}

namespace survival {

class Game;

struct VkrVars {
  // Form look.
  std::string gui_slots, gui_nonbg, gui_bg, gui_bg_img, inventory_header;

  int mg_overworld_min = 0;
  int mg_overworld_max = 0;
  int mg_overworld_max_official = 0;
  int mg_bedrock_overworld_min = 0;
  int mg_bedrock_overworld_max = 0;
  int mg_lava_overworld_max = 0;
  bool mg_lava = true;
  bool mg_bedrock_is_rough = true;
  int mg_nether_min = 0;
  int mg_nether_max = 0;
  int mg_bedrock_nether_bottom_min = 0;
  int mg_bedrock_nether_bottom_max = 0;
  int mg_bedrock_nether_top_min = 0;
  int mg_bedrock_nether_top_max = 0;
  int mg_lava_nether_max = 0;
  std::optional<int> mg_flat_nether_floor;    // only with the "flat" generator
  std::optional<int> mg_flat_nether_ceiling;  // only with the "flat" generator
  int mg_end_min = 0;
  int mg_end_max = 0;
  int mg_end_max_official = 0;
  engine::v3i mg_end_platform_pos;
  int mg_realm_barrier_overworld_end_min = 0;
  int mg_realm_barrier_overworld_end_max = 0;

  // Builds the record from the world's generator settings.
  static VkrVars compute(const engine::Server& server);
};

// Loads the package: builds `game.vkr_vars`, sets the stack maximum of blocks and craft
// items to 64 and seeds the general random generator from the clock.
void load_vkr_init(Game& game);

}  // namespace survival
