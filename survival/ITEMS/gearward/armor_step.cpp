// The armor's periodic check of every player (water breathing, and hot blocks against fire
// protection), and the hot blocks' own damage switched off when fire protection is on.
#include <string>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/players.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "survival/ITEMS/gearward/armor_files.h"
#include "survival/ITEMS/gearward/gearward.h"
#include "survival/game.h"

namespace survival {

namespace {

// Both the limit below which breath is refilled and the value it is refilled to.
constexpr double kBreathKept = 10;
// Heights above the player's position at which the blocks are sampled: standing at y = 10, the
// head is looked up at 11.4 and the feet at 10.2.
constexpr double kHeadHeight = 1.4, kFeetHeight = 0.2;

void check_player(Game& game, engine::Player& player) {
  Armor& armor = *game.armor;
  auto it = armor.def().find(player.name());
  // A player without an armor record is skipped entirely.
  if (it == armor.def().end()) return;
  const ArmorState& st = it->second;
  if (st.water > 0 && player.breath() < kBreathKept) player.set_breath(kBreathKept);
  if (!armor.config.fire_protect) return;
  engine::Map& map = game.server().map();
  const engine::v3f pos = player.get_pos();
  const engine::v3i head_cell = engine::cell_of(pos + engine::v3f{0, kHeadHeight, 0});
  const engine::v3i feet_cell = engine::cell_of(pos + engine::v3f{0, kFeetHeight, 0});
  const std::string head = map.get_block(head_cell).name;
  const std::string feet = map.get_block(feet_cell).name;
  // The order of the rows matters: the first touched block whose protection level exceeds the
  // player's does its damage and ends the check, so at most one block hurts per check. A level
  // equal to the row's protects fully, and the search goes on.
  for (const FireNode& row : armor.config.fire_nodes) {
    if (row.name != head && row.name != feet) continue;
    if (player.health() > 0 && st.fire < row.protection) {
      engine::HpReason reason;
      reason.type = "node_damage";
      reason.node = row.name;
      // When the same block is at head and feet, the feet cell is reported.
      reason.node_pos = row.name == feet ? feet_cell : head_cell;
      // The row's damage is per second, so it is scaled by the interval: damage 4 checked every
      // 0.5 s takes 2 health.
      player.set_health(player.health() - row.damage * armor.config.update_time, reason);
      return;
    }
  }
}

void step(Game& game, double dtime) {
  Armor& armor = *game.armor;
  armor.timer += dtime;
  if (armor.timer < armor.config.update_time) return;
  // Starts again from zero instead of keeping the remainder: with an interval of 1 s and steps of
  // 0.4 s, checks come every 1.2 s.
  armor.timer = 0;
  for (engine::Player* p : game.server().players().connected_players())
    if (p->is_valid()) check_player(game, *p);
}

// The hot blocks hurt only through the check above while fire protection is on.
void quench_fire_nodes(Game& game) {
  engine::Server& s = game.server();
  if (!game.armor->config.fire_protect) {
    s.log().print("[gearward] Fire Nodes disabled");
    return;
  }
  for (const FireNode& row : game.armor->config.fire_nodes) {
    // A listed block that is not registered by now is passed over.
    if (!s.registry().block(row.name)) continue;
    s.registry().override_item(row.name, [](engine::ItemDef& def) {
      if (auto* node = dynamic_cast<engine::NodeDef*>(&def)) node->damage_per_second = 0;
    });
  }
}

}  // namespace

void register_armor_step(Game& game) {
  quench_fire_nodes(game);
  game.server().scheduler().on_step([&game](double dtime) { step(game, dtime); });
}

}  // namespace survival
