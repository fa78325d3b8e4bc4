/*
 * Builds the creature pack's configuration when the game loads, merging this game's override, with
 * heights from the settings and the world layout, over the pack's defaults.
 */
#include "survival/ENTITIES/zuva_da_gameconfig/zuva_da_gameconfig.h"

#include <cmath>
#include <memory>

#include "engine/core/registry.h"
#include "engine/core/settings.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/ENTITIES/zuva_da_gameconfig/config_tables.h"
#include "survival/ENTITIES/zuva_da_gameconfig/heads.h"
#include "survival/game.h"

namespace survival {

void load_zuva_da_gameconfig(Game& game) {
  engine::Server& s = game.server();
  game.zuva_da = std::make_unique<ZuvaDa>(&game);
  ZuvaDa& z = *game.zuva_da;
  const int water = static_cast<int>(std::floor(s.settings().get_number("water_level", 0)));
  std::vector<std::string> cactus;
  // The cactus must be registered before this runs, or its texture list stays empty.
  if (const engine::NodeDef* def = s.registry().block("vkr_core:cactus")) cactus = def->tiles;
  z.override = game_override(spawn_heights_of(*game.vkr_vars, water), cactus);
  static_cast<ZuvaDaTables&>(z) = merge_zuva_da_tables(zuva_da_defaults(water), z.override);
  z.spawn_water = zuva_da_spawn_water();
  z.teleport_random.seed_with(s.clock().wall_clock_seconds() * 5);
  // Must follow the override's assignment, which decides the heads to register.
  register_pack_heads(game);
}

}  // namespace survival
