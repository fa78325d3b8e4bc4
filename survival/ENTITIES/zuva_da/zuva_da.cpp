// The creature pack's load: the projectiles, items and golem checks, then every row of the
// definition table with its hooks, spawn rules, spawn egg and older names, in one loop.
#include "survival/ENTITIES/zuva_da/zuva_da.h"

#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "engine/core/text.h"
#include "engine/server/server.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"
#include "survival/ENTITIES/zuva_da/pack.h"
#include "survival/game.h"

namespace survival {

namespace {

// Without the game's configuration the pack runs on its own defaults.
void make_default_configuration(Game& game) {
  const int water =
      static_cast<int>(std::floor(game.server().settings().get_number("water_level", 0)));
  game.zuva_da = std::make_unique<ZuvaDa>(&game);
  static_cast<ZuvaDaTables&>(*game.zuva_da) = zuva_da_defaults(water);
  game.zuva_da->spawn_water = zuva_da_spawn_water();
}

}  // namespace

void load_zuva_da(Game& game) {
  engine::Server& s = game.server();
  if (!game.mobs) {
    s.log().error("[zuva_da] the creature framework is not loaded; no creature is registered");
    return;
  }
  if (!game.zuva_da) make_default_configuration(game);
  Mobs& mobs = *game.mobs;
  if (!mobs.spawn_abm_check)
    mobs.spawn_abm_check = [&game](engine::v3i pos, const engine::Node& node,
                                   const std::string& name) {
      return game.zuva_da && game.zuva_da->spawn_abm_check(pos, node, name);
    };

  register_blaze_projectiles(game);
  register_enderdragon_projectiles(game);
  register_pack_arrow(game);
  register_ghast_projectiles(game);
  register_shulker_projectiles(game);
  register_pack_items(game);
  register_golem_checks(game);

  const engine::Translator tr = s.translator("zuva_da");
  const bool log_mods = s.settings().get_bool("log_mods", false);
  for (PackKind& kind : pack_kinds(*game.zuva_da)) {
    if (kind.hooks) kind.hooks(game, kind.name, kind.def);
    mobs.register_mob(kind.name, std::move(kind.def));
    for (MobSpawn& rule : kind.spawns) {
      rule.name = kind.name;
      mobs.spawn(std::move(rule));
    }
    mobs.register_egg(kind.name, tr(kind.egg), kind.icon);
    for (const std::string& old : kind.old_names) mobs.alias_mob(old, kind.name);
    if (log_mods && !kind.loaded_log.empty()) s.log().action(kind.loaded_log);
  }
}

}  // namespace survival
