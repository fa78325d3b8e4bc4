#include "survival/ITEMS/vkr_mobspawners/vkr_mobspawners.h"

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/map/map.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/world/entity.h"
#include "survival/ITEMS/vkr_mobspawners/parts.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr double kFirstTimer = 2.0;

}  // namespace

void VkrMobspawners::setup_spawner(engine::v3i pos, const SpawnerSettings& settings) {
  engine::Server& s = game_.server();
  engine::BlockMeta* meta = s.map().meta(pos);
  if (!meta) {
    s.log().warning("[vkr_mobspawners] no spawner to set up at a cell that is not loaded");
    return;
  }
  meta->set_string("Mob", settings.mob);
  meta->set_int("MinLight", settings.min_light);
  meta->set_int("MaxLight", settings.max_light);
  meta->set_int("MaxMobsInArea", settings.max_mobs_in_area);
  meta->set_int("PlayerDistance", settings.player_distance);
  meta->set_int("YOffset", settings.y_offset);
  engine::ObjectRef doll = find_doll(pos);
  if (!doll) doll = make_doll(pos, settings.mob);
  // A creature no doll can show leaves the cage empty.
  if (doll && !shape_doll(*doll, settings.mob)) doll->remove();
  s.map().timer(pos).start(kFirstTimer);
}

void load_vkr_mobspawners(Game& game) {
  game.vkr_mobspawners = std::make_unique<VkrMobspawners>(game);
  register_spawner_block(game);
  register_doll(game);
  engine::LoadRule dolls;
  dolls.name = "vkr_mobspawners:respawn_entities";
  dolls.label = "Respawn mob spawner dolls";
  dolls.nodes = {VkrMobspawners::kSpawner};
  dolls.run_at_every_load = true;
  dolls.action = [&game](engine::v3i pos, const engine::Node&, double) {
    game.vkr_mobspawners->respawn_doll(pos);
  };
  game.server().rules().register_load_rule(std::move(dolls));
}

}  // namespace survival
