// The spawn-place check that every spawn rule asks: monsters never on mycelium, and every
// creature only on blocks of group `opaque` and on liquids (so the leaves, ferns and vines
// of a spawn list never carry a spawn).
#include "engine/core/registry.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs_fields.h"
#include "survival/ENTITIES/zuva_da_gameconfig/zuva_da_gameconfig.h"
#include "survival/game.h"

namespace survival {

bool ZuvaDa::spawn_abm_check(engine::v3i, const engine::Node& node, const std::string& name) const {
  if (!game_ || !game_->has_server()) return false;
  engine::Server& s = game_->server();
  if (node.name == "vkr_core:mycelium" || node.name == "vkr_core:mycelium_snow") {
    const engine::EntityKind* kind = s.entities().entity_kind(name);
    if (kind && vkr_mobs::kType.get(kind->custom) == "monster") return true;
  }
  const engine::NodeDef* def = s.registry().block(node.name);
  if (def && (def->group("opaque") != 0 || def->is_liquid())) return false;
  return true;
}

}  // namespace survival
