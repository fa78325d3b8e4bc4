// Netherrack and magma: a fire lit on their top face becomes eternal fire, and removing
// them puts that fire out; magma hurts players who stand on it.
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/ITEMS/vkr_fire/vkr_fire_fields.h"
#include "survival/ITEMS/vkr_nether/blocks.h"
#include "survival/game.h"

namespace survival {

namespace {

using vkr_fire::kEternalFire;

// The ignition hook: true when it set eternal fire above the pointed block.
bool ignite(Game& game, const engine::ObjectRef& player, const engine::PointedThing& pointed) {
  if (!pointed.is_node()) return false;
  engine::Server& s = game.server();
  const engine::v3i flame = pointed.under + engine::v3i{0, 1, 0};
  const std::string name = player ? player->player_name() : std::string();
  if (s.interact().is_protected(flame, name)) {
    s.interact().record_protection_violation(flame, name);
    return false;
  }
  // The eternal fire belongs to the fire package; without it there is none to set.
  if (!s.registry().block(kEternalFire)) return false;
  const bool top_face = pointed.above == flame;
  if (!top_face || s.map().get_block(flame).name != "air") return false;
  s.map().set_block(flame, engine::Node{kEternalFire, 0, 0});
  return true;
}

// Magma hurts only where a player can be hurt: damage on, not in creative mode, and not
// for an object that takes no damage.
bool can_hurt(engine::Server& s, const engine::Object& object) {
  if (!s.settings().get_bool("enable_damage", true)) return false;
  if (s.settings().get_bool("creative_mode", false)) return false;
  const auto& armor = object.armor();
  const auto immortal = armor.find("immortal");
  return immortal == armor.end() || immortal->second <= 0;
}

}  // namespace

void make_eternal_fire_base(Game& game, engine::NodeDef& def) {
  engine::Server& s = game.server();
  def.after_destruct = [&s](engine::v3i pos, const engine::Node&) {
    const engine::v3i above = pos + engine::v3i{0, 1, 0};
    if (s.map().get_block(above).name == kEternalFire) s.map().remove_block(above);
  };
  vkr_fire::kOnIgnite.set(
      def, [&game](const engine::ObjectRef& player, const engine::PointedThing& pointed) {
        return ignite(game, player, pointed);
      });
}

void make_magma_hurt(Game& game, engine::NodeDef& def) {
  const engine::Translator tr = game.server().translator("vkr_nether");
  def.on_walk_over = [&game, tr](engine::v3i, const engine::Node&,
                                 const engine::ObjectRef& object) {
    engine::Player* player = engine::player_of(object);
    if (!player || player->health() <= 0 || !can_hurt(game.server(), *player)) return;
    if (game.vkr_util)
      game.vkr_util->player_damage(*player,
                                   tr("@1 stood too long on a magma block.", {player->name()}));
    player->set_health(player->health() - 1);
  };
}

}  // namespace survival
