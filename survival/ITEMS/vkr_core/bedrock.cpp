// Bedrock: fire lit on its top face in the End becomes eternal fire, and removing the
// bedrock puts that fire out.
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_core/stone.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/ITEMS/vkr_fire/vkr_fire_fields.h"
#include "survival/game.h"

namespace survival {

namespace {

using vkr_fire::kEternalFire;

// The ignition hook: true when it set eternal fire above the pointed bedrock.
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
  if (!s.registry().block(kEternalFire) || !game.vkr_worlds) return false;
  const bool in_end = game.vkr_worlds->pos_to_dimension(engine::v3f(pointed.under)) == "end";
  const bool top_face = pointed.above.y > pointed.under.y;
  if (!in_end || !top_face || s.map().get_block(flame).name != "air") return false;
  s.map().set_block(flame, engine::Node{kEternalFire, 0, 0});
  return true;
}

}  // namespace

void make_bedrock(Game& game, engine::NodeDef& def) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_core");
  doc_items::kLongdesc.set(
      def,
      doc_items::kLongdesc.get(def) + "\n" +
          tr("In the End dimension, starting a fire on this block will create an eternal fire."));
  def.after_destruct = [&s](engine::v3i pos, const engine::Node&) {
    const engine::v3i above = pos + engine::v3i{0, 1, 0};
    if (s.map().get_block(above).name == kEternalFire) s.map().remove_block(above);
  };
  vkr_fire::kOnIgnite.set(
      def, [&game](const engine::ObjectRef& player, const engine::PointedThing& pointed) {
        return ignite(game, player, pointed);
      });
}

}  // namespace survival
